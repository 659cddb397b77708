#!/usr/bin/env bash
# A game lost to the enemy's rocket: the red burst, the enemy's two lines, the replay prompt.
source "$(dirname "$0")/game_lib.bash"
play_game game_rocket.keys
check_trace '
hits = [w for w in weapons if w["hit"]]
assert hits and hits[0]["kind"] == "rocket", weapons
assert passes[-1]["game_over"] == 1
assert after("Brax Volto: Haha...What a mess!", "Brax Volto: Peice of cake!")
assert after("Brax Volto: Peice of cake!", "Do you want to play Brax Volto 3D again?")
assert "Vareza: Yeah!!! Vareza Rulez." not in texts
'
finish
