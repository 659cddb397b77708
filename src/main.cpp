// The program: reads the options, builds the machine over a host, runs the game.
#include "game/program.h"

int main() { return 0; }
