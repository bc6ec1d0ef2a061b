#pragma once

// Splits the process command line: everything from the first space or slash
// after the program path goes to command_tail, and a silent switch ("/s", or
// "-s" at the start or after a space, outside double quotes) sets silent_mode.
void parse_command_line(const char* command_line, char* command_tail, int tail_size,
                        int* silent_mode, bool* silent_from_command_line);
