// orvanta-probe convert: an old page becomes a page file in the output folder, an old clipping is converted there
// with its backup beside it, and anything else is refused with one line and exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process_testutil.h"
#include "support/old_file_writer.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

const std::string kProbe = std::string(TestBinaryDir()) + "/orvanta-probe";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ConvertRun {
    int status = -1;
    std::string out, err;
};

ConvertRun Convert(const TempFolder& temp, const std::string& file, const std::string& outdir,
                   const std::string& workingFolder = "") {
    ChildOptions options;
    options.workingFolder = workingFolder;
    options.stdoutPath = temp / "probe.out";
    options.stderrPath = temp / "probe.err";
    ChildProcess child({kProbe, "convert", file, outdir}, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    ConvertRun run;
    if (r.started && r.exited) run.status = r.exitStatus;
    run.out = ReadText(options.stdoutPath);
    run.err = ReadText(options.stderrPath);
    return run;
}

} // namespace

TEST(ProbeConvert, OldPagesAndClippingsAreWrittenAndOthersRefused) {
    TempFolder temp;
    std::string out = temp / "out";
    OldPageContent page;
    page.objects = {{0xA4, "rect", OldRectItem(164, 10, 10, 20, 20), {}}};
    std::string pagePath = temp / "Plan.vrd";
    std::ofstream(pagePath, std::ios::binary) << OldPageFile(page);
    const int16_t bounds[4] = {0, 0, 10, 10};
    std::string clipPath = temp / "Part.vrc";
    std::ofstream(clipPath, std::ios::binary) << OldClipFile({{"rect", OldRectItem(164, 1, 1, 2, 2)}}, bounds, "");
    std::string other = temp / "notes.txt";
    std::ofstream(other) << "plain text";

    ConvertRun p = Convert(temp, pagePath, out);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, "wrote " + out + "/Plan.vrd\n");
    EXPECT_EQ(ReadText(out + "/Plan.vrd").substr(4, 8), "xDocv100");

    ConvertRun c = Convert(temp, clipPath, out);
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "wrote " + out + "/Part.vrc\nkept " + out + "/*Part.vrc\n");
    EXPECT_EQ(ReadText(out + "/Part.vrc").substr(4, 8), "xClpv100");
    EXPECT_EQ(ReadText(clipPath).substr(8, 4), "v001") << "the source is left as it was";

    ConvertRun r = Convert(temp, other, out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// An old project, named by one of its page files or by its project file without extension: the project and its pages
// are copied into the output folder and converted there; the source files stay as they were. A package that exists
// already and a missing page file are refused with one line.
TEST(ProbeConvert, OldProjectsBecomePackagesInTheOutputFolder) {
    TempFolder temp;
    std::string project = OldSampleProject();
    std::ofstream(temp / "Motor.vrm", std::ios::binary) << project;
    std::ofstream(temp / "Motor_001.vrp", std::ios::binary) << OldSamplePage(1);
    std::ofstream(temp / "Motor_003.vrp", std::ios::binary) << OldSamplePage(3);
    std::string out = temp / "out";
    ConvertRun p = Convert(temp, temp / "Motor_003.vrp", out);
    EXPECT_EQ(p.status, 0) << p.err;
    std::string package = out + "/Motor.vrf/";
    EXPECT_EQ(p.out, "wrote " + package + "0001.vrd\nwrote " + package + "0003.vrd\nwrote " + package +
                         "main.vrm\nkept " + out + "/*Motor\n");
    EXPECT_NE(ReadText(package + "main.vrm").find("\nSYMBOLS 3\n"), std::string::npos);
    EXPECT_EQ(ReadText(temp / "Motor.vrm"), project) << "the source is left as it was";
    EXPECT_TRUE(std::filesystem::exists(out + "/*Motor/Motor_003.vrp"));

    ConvertRun again = Convert(temp, temp / "Motor.vrm", out);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1) << again.err;

    // Without extensions, and with its page 3 missing.
    std::ofstream(temp / "Pump", std::ios::binary) << project;
    std::ofstream(temp / "Pump_001", std::ios::binary) << OldSamplePage(1);
    std::string out2 = temp / "out2";
    ConvertRun missing = Convert(temp, temp / "Pump", out2);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(out2 + "/Pump.vrf"));
    std::ofstream(temp / "Pump_003", std::ios::binary) << OldSamplePage(3);
    ConvertRun plain = Convert(temp, temp / "Pump", out2);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(out2 + "/Pump.vrf/0003.vrd"));
    EXPECT_TRUE(std::filesystem::is_regular_file(out2 + "/*Pump/Pump_003.vrp"));
}

// Files named relative to the current folder: the project beside it is found there, the package is made in the output
// folder, nothing else is left there, and the title texts are those the program's default preferences name.
TEST(ProbeConvert, RelativeNamesConvertInTheCurrentFolder) {
    TempFolder temp;
    std::ofstream(temp / "Motor.vrm", std::ios::binary) << OldSampleProject();
    std::ofstream(temp / "Motor_001.vrp", std::ios::binary) << OldSamplePage(1);
    std::ofstream(temp / "Motor_003.vrp", std::ios::binary) << OldSamplePage(3);
    struct Case {
        const char* file;
        const char* outdir;
    } cases[] = {{"Motor.vrm", "out"}, {"Motor_003.vrp", "out2"}, {"./Motor.vrm", "./out3"}};
    for (const Case& c : cases) {
        ConvertRun run = Convert(temp, c.file, c.outdir, temp.Path());
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
        std::string out = temp / c.outdir;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"*Motor", "Motor.vrf"})) << c.file << ": no stray copy";
        std::string index = ReadText(out + "/Motor.vrf/main.vrm");
        for (const char* line :
             {"\ntxt Plant North\n", "\ntx1 Hall 3\n", "\ntx2 Client West\n", "\ntx3 Area 12 m\u00B2\n"})
            EXPECT_NE(index.find(line), std::string::npos) << c.file << ": " << line;
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/Motor.vrf/0003.vrd")) << c.file;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(temp / "Motor.vrm")) << "the source is left where it was";
}
