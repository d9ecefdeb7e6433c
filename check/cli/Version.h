#pragma once

// The tool's version, the project's own ("1.0.0"), for --version.
const char* checkVersion();
