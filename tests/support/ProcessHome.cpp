// Every test process gets a home and data folder of its own before main() runs: CTest runs
// the test programs side by side, and program-wide folders (history, documents, the Qt test
// mode's ~/.qttest) shared between them let one test read or replace another's files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TProcessHome {
public:
    TProcessHome()
    {
        const char *Tmp = std::getenv("TMPDIR");
        std::string Pattern = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/korvisa-test-home-XXXXXX";
        if (!mkdtemp(Pattern.data()))
            return;
        Root = Pattern;
        for (const char *Sub : {"home", "data", "cache"})
            std::filesystem::create_directory(Root / Sub);
        setenv("HOME", (Root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (Root / "cache").c_str(), 1);
    }
    ~TProcessHome()
    {
        std::error_code Ignored;
        if (!Root.empty())
            std::filesystem::remove_all(Root, Ignored);
    }

private:
    std::filesystem::path Root;
};

const TProcessHome ProcessHome;

} // namespace
