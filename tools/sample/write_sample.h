// Writes a built sample edition into a program directory through the table layer.
#pragma once

#include <string>

#include "tools/sample/sample_edition.h"

// Creates every table and the three catalogue indexes in `dir` (which must
// exist). False and a message naming the file that could not be written.
bool write_sample(const SampleEdition& e, const std::string& dir, std::string* error);
