#include "study/run/WholePlot.h"

#include <expat.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/run/ExitStatus.h"

namespace study {

namespace {

// The file's bytes from its start.
std::string readBack(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        fail("cannot read the plot back: " + systemError(errno));
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail("cannot read the plot back: " + (n < 0 ? systemError(errno) : std::string("it shrank")));
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// libpng's reason when it cannot decode all of `bytes`' rows; a PNG then
// ends with its IEND chunk, whose bytes are fixed (it holds no data), and
// which libpng does not read.
std::optional<std::string> pngProblem(const std::string& bytes) {
    static constexpr std::string_view end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::string(image.message);
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return std::string(image.message);
    }
    if (!std::string_view(bytes).ends_with(end)) {
        return "no IEND chunk at its end";
    }
    return std::nullopt;
}

// The name of the document's first element, which expat reports.
void XMLCALL firstElement(void* data, const XML_Char* name, const XML_Char**) {
    auto* root = static_cast<std::string*>(data);
    if (root->empty()) {
        *root = name;
    }
}

// expat's reason when `bytes` is not one well-formed document of an <svg>.
std::optional<std::string> svgProblem(const std::string& bytes) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              &XML_ParserFree);
    if (!parser) {
        return "out of memory";
    }
    std::string root;
    XML_SetUserData(parser.get(), &root);
    XML_SetStartElementHandler(parser.get(), firstElement);
    if (XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK) {
        return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
               std::to_string(XML_GetCurrentLineNumber(parser.get()));
    }
    if (root != "svg") {
        return "its root is <" + root + ">, not <svg>";
    }
    return std::nullopt;
}

// The likeliest cause of a plot cut short at `size` bytes, when the file
// shows it: no block left on its file system, or the limit of a file's size
// (ulimit -f) reached.
std::string causeOf(int fd, std::size_t size) {
    struct statvfs space {};
    if (fstatvfs(fd, &space) == 0 && space.f_bavail == 0) {
        return "; no space is left on its file system";
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= limit.rlim_cur) {
        return "; it reached the limit of a file's size (ulimit -f)";
    }
    return {};
}

// The format's name, and its parser's reason when `bytes` is not whole.
const char* nameOf(PlotFormat format) {
    switch (format) {
        case PlotFormat::Svg:
            return "SVG";
        case PlotFormat::Png:
            return "PNG";
    }
    return "plot";
}

std::optional<std::string> problemIn(const std::string& bytes, PlotFormat format) {
    switch (format) {
        case PlotFormat::Svg:
            return svgProblem(bytes);
        case PlotFormat::Png:
            return pngProblem(bytes);
    }
    return std::nullopt;
}

}  // namespace

void checkWholePlot(int fd, PlotFormat format) {
    const std::string bytes = readBack(fd);
    const char* name = nameOf(format);
    if (bytes.empty()) {
        fail(std::string("gnuplot wrote no ") + name + causeOf(fd, 0));
    }
    if (const std::optional<std::string> problem = problemIn(bytes, format)) {
        fail(std::string("the ") + name + " gnuplot wrote is not whole (" + std::to_string(bytes.size()) +
             " bytes: " + *problem + ")" + causeOf(fd, bytes.size()));
    }
}

}  // namespace study
