// The command line of talhnd-import, as a function the tests call too.
#pragma once

// Runs talhnd-import with these arguments (argv[0] is the program's name);
// returns the exit status: 0 done, 1 refused (bad input, the collection in
// use), 2 a usage error or a table that cannot be read or written.
int run_import(int argc, char** argv);
