#pragma once
// What a stored run must match to be played back: the build that made it and the content
// it ran on.

#include <string>

namespace app {

/// The commit the executable was built from ("3ad1f1c0a2b4", "-dirty" when the tree had
/// uncommitted changes, "unknown" without git).
const char* buildId();

/// A fingerprint of every file under the content folder (their paths and bytes), as 16 hex
/// digits; worked out once per process (reads the whole folder, well under a megabyte).
const std::string& contentFingerprint();

}  // namespace app
