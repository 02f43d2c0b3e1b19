// otdr_icon_tool OUT.ico IN.xpm...: one .ico with every picture, in order.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "IcoWriter.h"
#include "XpmImage.h"

int main(int argc, char** argv) {
    // The tool needs an output path and at least one input; it exits with 2 for wrong usage and 1
    // for a file error.
    if (argc < 3) {
        std::cerr << "usage: otdr_icon_tool OUT.ico IN.xpm...\n";
        return 2;
    }
    std::vector<otdr::icontool::IndexedImage> images;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        auto image = otdr::icontool::readXpm(text.str(), error);
        // A file that failed to open still goes through readXpm, which leaves no reason in error,
        // so the general message is shown. The 255 limit keeps width and height within the single
        // bytes of the .ico directory.
        if (!in || !image || image->width > 255 || image->height > 255) {
            std::cerr << argv[i] << ": "
                      << (error.empty() ? "cannot be read or is too large" : error) << '\n';
            return 1;
        }
        images.push_back(std::move(*image));
    }
    const std::vector<std::uint8_t> ico = otdr::icontool::icoFile(images);
    // The output is opened only after every input has been read, so a bad input exits before any
    // output file is created.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    if (!out) {
        std::cerr << argv[1] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
