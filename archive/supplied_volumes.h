#pragma once

// The volumes the user named when one was not found under its own name.
// The survey before the extraction asks for a missing volume first; the
// extraction, which moves through the set again, then opens the volume the
// user named for it without asking a second time.

// name (kNameBufferSize bytes): the name the set's scheme gives a volume;
// when the user named another file for it earlier, that name replaces it.
void recall_supplied_volume(char* name);
// The user's file supplied for the volume expected; nothing when they are
// the same name.
void remember_supplied_volume(const char* expected, const char* supplied);
