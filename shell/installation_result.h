#pragma once
#include <cstddef>
#include <cstdint>

// The line that ends a run of the Linux installer, the same on a terminal
// and without one: what was installed, what was checked, or why the
// installation was cancelled. Every text comes from the string table.

// Fills the first two "%s" of a translated text with a and b; any other
// percent sign stays as written, so that a translation cannot make the
// filling read arguments that are not there.
void fill_message_text(const char* text, const char* a, const char* b, char* out, size_t size);

// "Installed N files into folder": the current folder, escaped for display
// (destination when the current folder cannot be told).
void format_installed_line(int files, const char* destination, char* line, size_t size);

// The line of a check that found every file intact: files and bytes.
void format_checked_line(int files, uint64_t bytes, char* line, size_t size);

// "Installation cancelled" and why: the license was declined, the run was
// interrupted (Ctrl-C, a termination signal), or neither (a question was
// answered with cancel, or the input ended).
void format_cancelled_line(bool license_declined, bool interrupted, char* line, size_t size);
