#!/usr/bin/env bash
# A game won by rolling over the enemy: Vareza's three lines, then the replay prompt.
source "$(dirname "$0")/game_lib.bash"
play_game game_win.keys
check_trace '
import math
last = passes[-1]
assert last["game_over"] == 1, last
assert math.hypot(last["ball_x"] - last["enemy_x"], last["ball_y"] - last["enemy_y"]) < 20, last
assert not any(w["hit"] for w in weapons), weapons
assert after("Vareza: Got you! HA HA, Wasted!", "Vareza: Brax Volto = ______ ")
assert after("Vareza: Brax Volto = ______ ", "Vareza: Yeah!!! Vareza Rulez.")
assert after("Vareza: Yeah!!! Vareza Rulez.", "Do you want to play Brax Volto 3D again?")
assert "You ran out of time and the space station blew up..." not in texts
'
finish
