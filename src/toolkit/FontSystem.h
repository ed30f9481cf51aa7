#pragma once

namespace toolkit {

// Reads the font system's configuration (its files and caches), which the
// first text drawn needs; safe on any thread.
void ReadFontConfiguration();

} // namespace toolkit
