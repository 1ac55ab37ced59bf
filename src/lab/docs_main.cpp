// Writes the lab's manual pages and bash completion below the folder it is given, as the
// build installs them: tictactoe-lab-docs FOLDER.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "lab/manual.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tictactoe-lab-docs FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const auto& [name, text] : ttt::lab::documentationFiles()) {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary);
        if (!(file << text) || !file.flush()) {
            std::cerr << "tictactoe-lab-docs: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
