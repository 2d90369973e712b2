// Whole nesting jobs for the tests, the soak and the benchmark: the ESICUP
// instances beside the project read into test parts, a job of test parts
// run through the exports as a host makes the calls (with the system file's
// nest and search settings of the job's own), the jobs of .tsl replay files
// with their part outlines read back for the validator, and the judgement
// of a finished run (validator, clamps, counts).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "nesting/tessala/nest/tests/LayoutValidator.h"

namespace tsltest {

// ---- ESICUP instances ----------------------------------------------------------------

struct EsicupInstance {
    std::string name;
    double height = 0;  // strip height, scaled
    double scale = 1;   // a power of ten bringing the height to 1000 or more
    std::vector<TestPart> parts;  // P1, P2, ... with the demand as quantity
    double partArea = 0;          // one copy of each demand
    double summedLength = 0;      // the parts' longer box sides, summed over the demand
};

// The folder of the instances (TESSALA_ESICUP_DIR of the build, or the
// environment variable of that name).
std::filesystem::path EsicupDir();
bool LoadEsicupInstance(const std::filesystem::path& file, EsicupInstance& out);

// ---- Jobs through the exports -------------------------------------------------------

struct Clamp {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct Job {
    double sheetX = 1000, sheetY = 500;
    int sheets = 10;
    JobSheet sheet;
    std::vector<TestPart> parts;
    std::vector<Clamp> clamps;
    int startCorner = 1;
    int direction = 3;
    int gridOption = 0;
    int partInPart = 0;
    int nestMode = -1;  // the first NEST_CONTROL value (2: group packing); -1 as shipped
    // PLACE_CONTROL: seconds, trial limit, threads, seed; time < 0 as shipped.
    double time = -1;
    int trials = 0, threads = 1, seed = 1;
    int intermediateFiles = 0;  // NSetIntermediateFileFlag
};

struct JobOutcome {
    int code = 0;
    std::vector<Layout> layouts;
    int nested = 0, required = 0;
    // What the engine booked as nested per part type name (upper case):
    // quantity and second quantity less what is left of them after the run.
    std::map<std::string, int> booked;
};

JobOutcome RunJob(const Job& job);

// A .tsl replay file run as it stands but for the system file's nest mode
// and search settings (those of `settings`); `parts` and `sheet` of the
// result describe the file's parts and sheet for the validator (arcs as
// chords of sagitta 0.01, boundary code 0 as holes).
struct TslJob {
    Job settings;
    std::vector<TestPart> parts;
    JobSheet sheet;
    // Every irregular stock of the file by name (its outline and holes in
    // a JobSheet of the file's borders and spacing), the sheets' sizes,
    // the grain of each sheet and stock (radians, -999 none) and the clamps.
    struct Sheet {
        double x = 0, y = 0, grain = -999;
    };
    std::map<std::string, JobSheet> stocks;
    std::map<std::string, double> stockGrain;
    std::vector<Sheet> sheets;
    std::vector<Clamp> clamps;
};
// The file's judgement of one layout: the stock it names, else the sheet.
JobSheet SheetOfLayout(const TslJob& job, const Layout& layout);
// The grain of the sheet or stock a layout lies on (-999: none).
double GrainOfLayout(const TslJob& job, const Layout& layout);
bool ReadTslJob(const std::string& text, TslJob& out);
JobOutcome RunTslJob(const std::filesystem::path& file, const Job& settings);

// Sheets used (repeats counted) and parts on them.
int SheetsUsed(const JobOutcome& r);
int PartsPlaced(const JobOutcome& r);
// "" when each part type has as many copies on the sheets as were booked.
std::string BookedAgainstPlaced(const JobOutcome& r);

// Empty when every layout is sound (validator), no part reaches into a
// clamp, the parts on the sheets are as many as the run reports nested and
// no more than required, and each part type has as many copies on the
// sheets as the engine booked; else what is wrong.
// The borders as the host sees them on its sheet: the corner the nesting
// starts from turns the left, right, bottom and top it was given.
JobSheet HostSheet(const JobSheet& given, int corner);

std::string JudgeOutcome(const JobOutcome& r, const std::vector<TestPart>& parts, const JobSheet& sheet,
                         const std::vector<Clamp>& clamps = {});

}  // namespace tsltest
