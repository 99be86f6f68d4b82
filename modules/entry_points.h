// The entry points the program looks up in its modules, by name and type. The
// modules and the program share this header, so both sides agree on them.
#pragma once

#include <cstdio>
#include <string>

namespace zeld {

class Frontend;
class GraphicsCanvas;

// zeld-terminal.so and zeld-window.so: take over the terminal, or open the
// window. Returns the new front-end (the caller deletes it before closing the
// module), or nullptr with the one-line reason in `failure`.
using OpenFrontendEntry = Frontend*(std::string& failure);
inline constexpr const char* kOpenFrontendEntry = "zeld_open_frontend";

// zeld-png.so: writes the canvas as a palette PNG to `file`, or to `stream`
// when it is given (`file` then only names it in messages). Returns false with
// the one-line reason in `failure`.
using WritePngEntry = bool(const GraphicsCanvas& canvas, const char* file, std::FILE* stream,
                           std::string& failure);
inline constexpr const char* kWritePngEntry = "zeld_write_png";

}  // namespace zeld
