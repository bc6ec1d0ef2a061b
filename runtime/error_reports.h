#pragma once

// The message reports of the file layer and the runtime. Each writes its
// message through the installed user face; the fatal ones
// then end the process through fatal_exit.
void report_error(int message_id, const char* arg = nullptr);
void show_error_line(int message_id, const char* arg = nullptr);

void report_open_error(const char* name);               // "Cannot open %s"
void report_create_error(const char* name);             // "Cannot create %s"
bool ask_write_retry(const char* name);                 // true: Retry
[[noreturn]] void fatal_read_error(const char* name);   // code 2
[[noreturn]] void fatal_write_error(const char* name);  // code 5
[[noreturn]] void fatal_close_error();                  // code 2
[[noreturn]] void fatal_seek_error(const char* name);   // code 2
[[noreturn]] void fatal_out_of_memory();                // code 8
