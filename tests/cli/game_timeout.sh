#!/usr/bin/env bash
# A game that runs out of time: the count from 150 down to 1, the time-out message, the
# replay prompt; then "y" plays a second game, with the whole opening and new blocks.
source "$(dirname "$0")/game_lib.bash"
play_game game_timeout.keys "+6 y
+18 Space
+21 q
+24 n
+25 Enter"
check_trace '
counts = [e["text"] for e in events if e["ev"] == "text" and e["row"] == 11 and e["col"] == 72]
assert counts == [f" {n} " for n in range(150, 0, -1)] + [" 150 "], counts[-3:]
assert [p["n"] for p in passes] == list(range(1, 151)) + [1]
assert passes[149]["time_left"] == 0 and passes[149]["game_over"] == 1
assert not any(w["hit"] for w in weapons), weapons
assert after(" 1 ", "You ran out of time and the space station blew up...")
assert after("You ran out of time and the space station blew up...",
             "Do you want to play Brax Volto 3D again?")
keys = [e["key"] for e in events if e["ev"] == "key"]
assert "y" in keys
blocks = [e["list"] for e in events if e["ev"] == "obstacles"]
assert len(blocks) == 2 and blocks[0] != blocks[1], "the second game has the same blocks"
assert texts.count("Brax Volto 3D Registered BETA #2") == 2, "the opening did not come again"
'
finish
