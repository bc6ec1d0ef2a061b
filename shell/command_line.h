#pragma once

// Splits the process command line: everything after the program path goes to
// command_tail, and a silent switch ("/s", or "-s" at the start or after a
// space, outside double quotes) sets silent_mode. The program path is the
// quoted text, or else ends at the first space or at a slash written right
// after a plain program name ("setup.exe/s"); slashes of a path never start
// the tail.
void parse_command_line(const char* command_line, char* command_tail, int tail_size, int* silent_mode,
                        bool* silent_from_command_line);
