// The main of a test bundle: one executable holding the tests of several
// test sources of a folder, each CTest test running the tests of its own
// sources only.
//
//   bundle --suite_sources=platform/win/tests/GdiTest.cpp,... [gtest flags]
//
// A test belongs to the source its TEST macro stands in (TestInfo::file()).
// That path is as the compiler saw it: absolute, relative to the build
// folder (ccache rewrites paths under its base folder), or the path a unity
// batch includes the source by, so a source given relative to the top of
// the tree matches any path ending in it at a folder boundary. Without the
// flag, or with a --gtest_filter of the caller's own (a developer choosing
// tests, a death test's child), the filter is left as given.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kSourcesFlag = "--suite_sources=";

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> items;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto item = list.substr(0, comma);
        if (!item.empty()) {
            items.emplace_back(item);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return items;
}

bool PathEndsWith(std::string_view path, std::string_view tail) {
    if (path.size() < tail.size() || path.substr(path.size() - tail.size()) != tail) {
        return false;
    }
    return path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/';
}

bool FromSources(const char* file, const std::vector<std::string>& sources) {
    if (file == nullptr) {
        return false;
    }
    for (const auto& source : sources) {
        if (PathEndsWith(file, source)) {
            return true;
        }
    }
    return false;
}

// The filter naming every test of the given sources: a whole suite as
// "Suite.*" where all its tests are theirs, else test by test. Empty when
// none is.
std::string FilterOfSources(const std::vector<std::string>& sources) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::string filter;
    auto add = [&filter](const std::string& pattern) {
        if (!filter.empty()) {
            filter += ':';
        }
        filter += pattern;
    };
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        std::vector<const testing::TestInfo*> ours;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo* info = suite.GetTestInfo(j);
            if (FromSources(info->file(), sources)) {
                ours.push_back(info);
            }
        }
        if (ours.empty()) {
            continue;
        }
        if (static_cast<int>(ours.size()) == suite.total_test_count()) {
            add(std::string(suite.name()) + ".*");
            continue;
        }
        for (const auto* info : ours) {
            add(std::string(suite.name()) + "." + info->name());
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken out before GoogleTest reads the command line, which would warn of it.
    std::vector<std::string> sources;
    bool given = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kSourcesFlag.size()) == kSourcesFlag) {
            given = true;
            for (auto& s : SplitList(arg.substr(kSourcesFlag.size()))) {
                sources.push_back(std::move(s));
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;

    testing::InitGoogleTest(&argc, argv);
    if (given && GTEST_FLAG_GET(filter) == "*") {
        const std::string filter = FilterOfSources(sources);
        if (filter.empty()) {
            // A test whose sources hold no test would pass having run nothing.
            std::fprintf(stderr, "%s: no test of this executable comes from %s\n", argv[0],
                         sources.empty() ? "(no source given)" : sources.front().c_str());
            return 2;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
