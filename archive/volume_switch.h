#pragma once

class ArchiveReader;
class ArchiveDataPath;

// Moves reader from the volume it reads on to the next one of its set: it
// checks the packed data of the part just finished (when io is given and
// the part continues), closes the volume, opens the next one by its name in
// the set's scheme (or the old-scheme name, or whatever the user names when
// asked), checks it, and leaves reader, and io when given, at the
// continuation: the data of the next part when a file or service block
// continued, otherwise the first block of the new volume.
//
// io is the data path when the switch happens inside a block's packed data;
// none at the end of a volume's headers. False when the user gave up ("The
// required volume is absent"); reader is then back on the previous volume
// where it was. A file that turns out to be no archive ends the process.
// "Extracting from" names the new volume, except for command 'S' (the
// survey before the extraction, archive_survey.h).
bool switch_volume(ArchiveReader& reader, ArchiveDataPath* io, char command);
