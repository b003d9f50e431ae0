// orvanta-probe dxf-in: a DXF drawing imported and written as a page file that reads back with the same objects;
// a refused drawing ends with status 1 and one line naming the file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "fileformats/page_file.h"
#include "platform/child_process_testutil.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Runs the probe's dxf-in on a fixture drawing and then on plain prose, judging each run by its
// exit status and its two output streams. ProbeDxfIn collects these in a DxfInRun, whose status
// stays -1 unless the child started and exited. The page file from the first run is then loaded in
// this process, so the object count the probe printed is checked against what the file yields.
struct DxfInRun {
    int status = -1;
    std::string out, err;
};

DxfInRun ProbeDxfIn(const TempFolder& temp, const std::string& in, const std::string& out) {
    ChildOptions options;
    options.stdoutPath = temp / "dxf-in.out";
    options.stderrPath = temp / "dxf-in.err";
    ChildProcess child({std::string(TestBinaryDir()) + "/orvanta-probe", "dxf-in", in, out}, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    DxfInRun run;
    if (r.started && r.exited) run.status = r.exitStatus;
    std::ifstream o(options.stdoutPath), e(options.stderrPath);
    std::stringstream so, se;
    so << o.rdbuf();
    se << e.rdbuf();
    run.out = so.str();
    run.err = se.str();
    return run;
}

TEST(OrvantaProbeDxfIn, WritesThePageItImportedAndRefusesWhatItCannotRead) {
    TempFolder temp;
    std::string page = temp / "page.vrd";
    DxfInRun run = ProbeDxfIn(temp, std::string(TestFixturesDir()) + "/dxf_every_geometry.dxf", page);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("entity LINE 2 1 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("entity HATCH 1 0 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("entity INSERT 1 0 0\n"), std::string::npos) << run.out;
    size_t at = run.out.find("objects ");
    ASSERT_NE(at, std::string::npos);
    // The offset 8 skips the word "objects" and its blank; stoi then stops at the first character
    // that is not a digit, so "objects 12\n" gives 12.
    int objects = std::stoi(run.out.substr(at + 8));
    EXPECT_GE(objects, 10);

    GraphicRecord* g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    // These two checks are EXPECT and not ASSERT, so a failure still reaches GraphicDispose and
    // the record is released.
    EXPECT_EQ(DocReadFile(page, g), kStatusOK);
    EXPECT_EQ(ObjIndexCount(g), objects);
    GraphicDispose(g);

    std::string text = temp / "prose.dxf";
    std::ofstream(text) << "not a drawing\nat all\n";
    run = ProbeDxfIn(temp, text, temp / "none.vrd");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("prose.dxf"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("status 841"), std::string::npos) << run.err;
}

} // namespace
