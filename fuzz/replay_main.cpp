// Runs a fuzz target once on every file named on the command line or found in a folder
// named there, as libFuzzer replays a corpus; a broken property aborts. Lets the ordinary
// build keep the committed corpus as regression tests without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else {
            files.emplace_back(argv[i]);
        }
    }
    // A replay that runs nothing would pass without testing anything.
    if (files.empty()) {
        std::cerr << "no corpus files given\n";
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::cout << "replaying " << file.filename().string() << std::endl;
        const std::vector<std::uint8_t> input = Contents(file);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::cout << files.size() << " corpus files replayed\n";
    return 0;
}
