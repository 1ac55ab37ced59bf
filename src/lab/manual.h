#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ttt::lab {

// Every file of the lab's documentation that the build makes: the manual pages of the lab,
// of each of its commands and of tictactoe-learner, under man1/, and the bash completion
// of the lab under completions/, each as its path below the documentation's folder and its
// text.
std::vector<std::pair<std::string, std::string>> documentationFiles();

}  // namespace ttt::lab
