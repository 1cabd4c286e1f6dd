// A scratch directory that is the working directory while it lives, with
// the QoS provider's environment variables cleared (and restored after).
#ifndef QOLV_TEST_PROFILE_SANDBOX_H
#define QOLV_TEST_PROFILE_SANDBOX_H

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace qolvtest {

// Sets up a private directory and a known environment for a test, and undoes both when it ends.
// The constructor records what it changes and the destructor replays that record; write() puts
// files in the directory in between. Working directory and environment belong to the whole
// process, so sandboxes must end in reverse order of creation.
class ProfileSandbox {
public:
    ProfileSandbox() {
        char pattern[] = "/tmp/qolv_profiles_XXXXXX";
        dir_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        for (const char *name : {"QOLV_QOS_PROFILES", "QOLVHOME", "QOLV_LOAD_BUILTIN_QOS_PROFILES"}) {
            const char *value = std::getenv(name);
            // The flag tells a variable set to "" from an unset one, as both are stored with an
            // empty value.
            saved_.emplace_back(name, value != nullptr ? value : "", value != nullptr);
            unsetenv(name);
        }
    }
    ~ProfileSandbox() {
        // Step out first, so the process is not left in a deleted directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
        for (const auto &[name, value, set] : saved_) {
            if (set) {
                setenv(name.c_str(), value.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::string write(const std::string &name, const std::string &text) const {
        const std::filesystem::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
    std::vector<std::tuple<std::string, std::string, bool>> saved_;
};

}  // namespace qolvtest

#endif
