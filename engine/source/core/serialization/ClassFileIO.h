#pragma once
// Whole-file reads and atomic replacement of small text files (class files and their ".bad" copies).
//
// Contract:
// - ReadWholeFile reads at most uiMaxBytes; a larger file is ReadResult::TooLarge and nothing is kept.
// - WriteFileAtomically writes a temporary file beside the target, flushes and fsyncs it, then renames it
//   over the target. Any short or failed write leaves the target untouched and returns false.
#include <cstddef>
#include <string>

namespace tes::serialization
{
enum class ReadResult
{
	Ok,
	CannotOpen,
	ReadFailed,
	TooLarge,
};

ReadResult ReadWholeFile(const std::string& sPath, std::string& sOut, size_t uiMaxBytes);
bool WriteFileAtomically(const std::string& sPath, const std::string& sText);
} // namespace tes::serialization
