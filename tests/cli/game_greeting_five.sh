#!/usr/bin/env bash
# Two games, the second drawing greeting 5 (one state in 2^24): no line shows, the one-second
# pause still comes, and the second game plays on to the end of the program.
source "$(dirname "$0")/game_lib.bash"
play_game game_greeting_five.keys
check_trace '
greetings = {"Brax Volto: Come get some!", "Brax Volto: Lets Rock!",
             "Brax Volto: Ready for action!", "Brax: Gonna break \x27em a new one."}
texts_ev = [e for e in events if e["ev"] == "text"]
panels = [i for i, e in enumerate(texts_ev) if e["text"] == "Q - Quit"]
assert len(panels) == 2, "two games, two side panels"
first, second = (texts_ev[i + 1] for i in panels)
assert first["text"] in greetings and (first["row"], first["col"]) == (28, 2), first
# The second game: the first pass blanks the greeting row a pause after the panel, with
# nothing written in between.
assert (second["row"], second["col"], second["text"]) == (28, 2, " " * 33), second
pause = second["t"] - texts_ev[panels[1]]["t"]
assert abs(pause - 18 / 18.2) < 0.01, pause
starts = [i for i, p in enumerate(passes) if p["n"] == 1]
assert len(starts) == 2, starts
second_game = passes[starts[1]:]
assert len(second_game) == 4 and second_game[-1]["game_over"] == 1, second_game
assert texts.count("Do you want to play Brax Volto 3D again?") == 2
'
finish
