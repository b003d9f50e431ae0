// orvanta-probe convert on legacy documents: the document or one of its page files becomes Name.vrf in the output
// folder with every file it wrote printed; a document whose page is missing, or a damaged one, is refused with one
// line and exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/child_process_testutil.h"
#include "support/legacy_file_writer.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Writes a small legacy document with its page files, runs the probe's convert on them and
// compares exit status, printed text and the files made. The steps share one source folder and
// depend on their order: good conversions first, then a page file is removed, then the document is
// overwritten with damaged bytes. Each run has an output folder of its own, so nothing left by one
// step can satisfy the checks of another.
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

ConvertRun Convert(const TempFolder& temp, const std::string& file, const std::string& outdir) {
    ChildOptions options;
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

TEST(ProbeConvertLegacy, DocumentsAndPageFilesAreConvertedAndDamageRefused) {
    TempFolder temp;
    std::string src = temp / "src";
    std::filesystem::create_directory(src);
    std::string document = src + "/Motor";
    std::ofstream(document, std::ios::binary) << LegacyDocumentBytes(LegacySampleDocument());
    std::ofstream(src + "/Motor:  1", std::ios::binary) << LegacyPageBytes(LegacySamplePage(1));
    // Pages 1 and 3 leave a gap, which shows that numbers are kept: the second file must come out
    // as 0003.vrd, not 0002.vrd.
    std::ofstream(src + "/Motor:  3", std::ios::binary) << LegacyPageBytes(LegacySamplePage(3));

    for (const std::string& chosen : {document, src + "/Motor:  3"}) {
        // The page file's path is four characters longer than the document's, so the two lengths
        // give two different folder names.
        std::string out = temp / ("out" + std::to_string(chosen.size()));
        ConvertRun run = Convert(temp, chosen, out);
        EXPECT_EQ(run.status, 0) << run.err;
        // Comparing the whole text fixes the order as well: pages by number, then the preview, and
        // main.vrm last.
        EXPECT_EQ(run.out, "wrote " + out + "/Motor.vrf/0001.vrd\nwrote " + out + "/Motor.vrf/0003.vrd\nwrote " + out +
                               "/Motor.vrf/QuickLook/Preview.pdf\nwrote " + out + "/Motor.vrf/main.vrm\n");
        EXPECT_EQ(ReadText(out + "/Motor.vrf/QuickLook/Preview.pdf").substr(0, 5), "%PDF-");
        EXPECT_EQ(ReadText(out + "/Motor.vrf/0001.vrd").substr(4, 8), "xDocv100");
    }

    std::filesystem::remove(src + "/Motor:  3");
    ConvertRun missing = Convert(temp, document, temp / "out-missing");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(temp / "out-missing/Motor.vrf"));

    std::string damaged = LegacyDocumentBytes(LegacySampleDocument());
    // The index works out to 256 + 64 + 6 = 326, and this one byte is the only difference from the
    // document converted above.
    damaged[256 + 16 * 4 + 6] = 0x7F; // more symbols than their table holds
    std::ofstream(document, std::ios::binary | std::ios::trunc) << damaged;
    ConvertRun refused = Convert(temp, document, temp / "out-damaged");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    // The file of page 3 is still gone here, so exit status 1 alone would not tell this refusal
    // from the previous one; the printed status is checked too.
    EXPECT_NE(refused.err.find("status 32"), std::string::npos) << refused.err;
}
