#pragma once
#include <cstdint>

#include "runtime/text_list.h"

// The look over an archive that comes before anything is extracted from it:
// every block header of every volume of the set is read (a volume that is
// not beside the previous one is asked for, as the extraction would), the
// header CRCs are checked and the archive must end where its headers say,
// and the unpacked sizes of the files to be extracted add up. Only the
// headers are read; what only the packed data can show (a file's CRC) is
// left to the extraction.
struct ArchiveSurvey {
  uint64_t unpacked_total = 0;  // bytes of all files to be extracted
  int32_t file_count = 0;
  // The files' names as they will be created, relative to the destination:
  // a file already there is replaced and gives its room back.
  TextList names;
};

enum class SurveyVerdict {
  sound,          // nothing found against the archive (or it is no archive:
                  // the extraction tells what it finds)
  damaged,        // a corrupt header, a wrong password for encrypted headers,
                  // or the archive cut short; reported, exit code 3
  volume_absent,  // a volume of the set nobody could supply; reported
};

// Surveys the archive in archive_name (the module file, the first volume of
// a set) into survey. password is a kArchivePasswordSize buffer for
// encrypted headers (empty: asked for when needed).
SurveyVerdict survey_archive(const char* archive_name, char* password, ArchiveSurvey* survey);

// The bytes that the files of survey already at their names in folder take
// (each is replaced by the archived one). Folders, links and names that
// cannot be looked up count nothing.
uint64_t bytes_replaced(ArchiveSurvey& survey, const char* folder);
