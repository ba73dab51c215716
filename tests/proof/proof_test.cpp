// The PDF read back as a reader of it would: pages rendered by pdftoppm and measured, text taken
// out by pdftotext.
#include "proof/proof_pdf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "model/coded_values.h"
#include "model/text_codes.h"
#include "proof/proof_strip.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::proof {
namespace {

namespace fs = std::filesystem;

// One row to compile, in UTF-8. By default it is a single ticked line of 20 mm.
struct Row {
    Row(std::string l1, std::string l2 = "", bool t = true, int mm = 20)
        : line1(std::move(l1)), line2(std::move(l2)), ticked(t), length_mm(mm) {}
    std::string line1;  // UTF-8
    std::string line2;
    bool ticked;
    int length_mm;  // 0: automatic
};

// Each test works in a fresh temporary directory named by the run's random seed and the test name,
// and TearDown removes it.
class Proof : public ::testing::Test {
  protected:
    void SetUp() override {
        UseOffscreenGui();
        dir_ = fs::temp_directory_path() /
               ("qvprt-proof-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    using Tweak = std::function<void(std::size_t, model::SegmentNode&)>;
    // Compiles rows with the given cut mode and repeat, and a fixed default font and size. A
    // nonzero length becomes length_mm × dots_per_mm dots, with the feed set to the same value; a
    // length of 0 turns on auto_length.
    layout::CompiledJob Job(const std::vector<Row>& rows, char cut = model::kCutLine,
                            int repeat = 1, const Tweak& tweak = nullptr) {
        settings_.cut_mode = cut;
        settings_.default_auto_font = 0;
        settings_.default_font_size = 1;
        // fields_ gets its final size before any pointer into it is taken, so the &fields_[i]
        // handed to compile stay valid while fields_ is unchanged.
        fields_.assign(rows.size(), {});
        lines_.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            model::init_segment_defaults(fields_[i], settings_);
            model::set_repeat(fields_[i], repeat);
            if (rows[i].length_mm == 0) {
                fields_[i].auto_length = 1;
            } else {
                fields_[i].length_dots =
                    static_cast<std::uint16_t>(rows[i].length_mm * model::dots_per_mm);
                fields_[i].feed_dots = fields_[i].length_dots;
            }
            lines_.emplace_back(text::gbk(rows[i].line1), text::gbk(rows[i].line2));
            // The tweak runs after the defaults and the length, so it can override both.
            if (tweak) {
                tweak(i, fields_[i]);
            }
        }
        std::vector<layout::RowSource> sources;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Set after the tweak, so any row with a second line is compiled as a double line.
            if (!rows[i].line2.empty()) {
                fields_[i].double_line = 1;
            }
            sources.push_back({lines_[i].first, lines_[i].second, rows[i].ticked, &fields_[i]});
        }
        return layout::compile(sources, settings_, layout::Form::Edit);
    }

    std::string Write(const layout::CompiledJob& job, ProofKind kind) {
        const std::string path = (dir_ / "job.pdf").string();
        // Every PDF goes to job.pdf with a GBK file name and a fixed date in its header. The page
        // count is kept in pages_ for the tests.
        const ProofResult r = write_pdf(path, job, kind, {text::gbk("接线.qvk"), "2026-05-01"});
        EXPECT_TRUE(r.ok) << text::gbk_to_utf8(r.message);
        pages_ = r.pages;
        return path;
    }

    // -layout keeps a table's rows on their lines; -raw keeps the order things were drawn in.
    std::string PdfText(const std::string& pdf, int page = 0, const char* mode = "-layout") {
        const fs::path out = dir_ / "text.txt";
        std::string cmd = std::string("pdftotext -enc UTF-8 ") + mode;
        // A page of 0 extracts every page.
        if (page > 0) {
            cmd += " -f " + std::to_string(page) + " -l " + std::to_string(page);
        }
        // The paths are put in single quotes for the shell.
        cmd += " '" + pdf + "' '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    model::JobSettings settings_;
    std::vector<model::SegmentNode> fields_;
    std::vector<std::pair<std::string, std::string>> lines_;
    fs::path dir_;
    int pages_ = 0;
};

// Pixels stored row by row, three bytes each, red first.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};

// Reads the P6 header tokens, skips the one whitespace byte after the maximum, then reads width ×
// height × 3 sample bytes.
Image ReadPpm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    Image img;
    in >> magic >> img.width >> img.height >> max;
    in.get();
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    EXPECT_EQ(magic, "P6");
    return img;
}

// True for a light pixel with red and green above 230 and blue between 120 and 210.
bool IsBand(const unsigned char* p) {
    return p[0] > 230 && p[1] > 230 && p[2] > 120 && p[2] < 210;
}

TEST_F(Proof, SegmentsMeasureTheirLengthOnThePage) {
    constexpr int kDpi = 600;
    const std::string pdf =
        Write(Job({{"A1"}, {"B2", "", true, 30}, {"C3"}}, model::kCutLine), ProofKind::Strip);
    const fs::path prefix = dir_ / "page";
    const std::string cmd = "pdftoppm -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile '" +
                            pdf + "' '" + prefix.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Image img = ReadPpm(prefix.string() + ".ppm");
    ASSERT_GT(img.width, 0);

    // The first pixel row with band along a quarter of the page is the band's top; half a
    // millimetre below it only the divider lines cross the band.
    int top = -1;
    // A row counts as the band's top once more than an eighth of its pixels are band colour.
    for (int y = 0; y < img.height && top < 0; ++y) {
        int n = 0;
        for (int x = 0; x < img.width; ++x) {
            n += IsBand(img.at(x, y)) ? 1 : 0;
        }
        if (n > img.width / 8) {
            top = y;
        }
    }
    ASSERT_GE(top, 0);
    // kDpi / 50 is 12 pixels, about 0.51 mm.
    const int y = top + kDpi / 50;
    std::vector<double> lines;
    // Each run of dark pixels (channel sum below 300) is one divider, taken at the run's midpoint.
    // Four dividers bound the three segments.
    for (int x = 0; x < img.width;) {
        const unsigned char* p = img.at(x, y);
        if (p[0] + p[1] + p[2] < 300) {
            const int start = x;
            while (x < img.width && img.at(x, y)[0] + img.at(x, y)[1] + img.at(x, y)[2] < 300) {
                ++x;
            }
            lines.push_back((start + x - 1) / 2.0);
        } else {
            ++x;
        }
    }
    ASSERT_EQ(lines.size(), 4u);
    const double expected[] = {20.0, 30.0, 20.0};
    for (std::size_t i = 0; i < 3; ++i) {
        // Pixels become millimetres by × 25.4 / 600, so 20 mm is about 472.4 pixels.
        const double mm = (lines[i + 1] - lines[i]) * 25.4 / kDpi;
        EXPECT_NEAR(mm, expected[i], 0.1) << "segment " << i + 1;
    }
}

// Each text in `wanted` found after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& wanted) {
    // Each search starts after the end of the last match, so a text wanted twice, such as "1",
    // must appear twice in that order.
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        const std::size_t found = text.find(w, at);
        ASSERT_NE(found, std::string::npos) << "'" << w << "' after position " << at << " in\n"
                                            << text;
        at = found + w.size();
    }
}

// The list is read with -layout so table rows stay on their lines; the strip is read with -raw, in
// drawing order.
TEST_F(Proof, TheTextsComeBackInRowOrderWithoutTheUntickedRows) {
    const layout::CompiledJob job =
        Job({{"W001", "电机M1"}, {"未勾选", "", false}, {"端子X1:1", "", true, 0}, {"W004", "Q1"}});
    for (const ProofKind kind : {ProofKind::List, ProofKind::Strip}) {
        SCOPED_TRACE(kind == ProofKind::List ? "list" : "proof");
        const std::string text =
            PdfText(Write(job, kind), 0, kind == ProofKind::List ? "-layout" : "-raw");
        std::vector<std::string> wanted{"接线.qvk",     "2026-05-01", "材料：套管 4.0",
                                        "切割：分割线", "份数：1",    "共3段"};
        if (kind == ProofKind::List) {
            wanted.insert(wanted.end(),
                          {"段号", "字段内容", "下行内容", "重复", "段长 (mm)", "1", "W001",
                           "电机M1", "1", "20.0", "3", "端子X1:1", "4", "W004", "Q1"});
        } else {
            wanted.insert(wanted.end(), {"W001", "电机M1", "端子X1:1", "W004", "Q1"});
        }
        ExpectInOrder(text, wanted);
        EXPECT_NE(text.find("第1页/共1页"), std::string::npos);
        EXPECT_EQ(text.find("未勾选"), std::string::npos);
    }
}

TEST_F(Proof, ALongJobFillsThePagesItShould) {
    std::vector<Row> rows;
    for (int i = 1; i <= 1000; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "W%04d", i);
        // Texts W0001 to W1000.
        rows.push_back({buf});
    }
    const layout::CompiledJob job = Job(rows);
    // The 181.9 mm between the side margins hold 9 segments of 20 mm: 112 rows of strip. A row
    // takes the 6.5 mm band with a millimetre above and below it, the 段号 and a gap: 180 dots; the
    // 247.8 mm between header and footer hold 16 of them, so 7 pages.
    const std::string proof = Write(job, ProofKind::Strip);
    // 1000 copies at 9 per strip row need 112 rows; at 16 rows a page that is 7 pages.
    EXPECT_EQ(pages_, 7);
    const std::string last = PdfText(proof, 7, "-raw");
    EXPECT_NE(last.find("第7页/共7页"), std::string::npos);
    // Pages 1 to 6 hold 96 rows of 9.
    ExpectInOrder(last, {"W0865", "W1000"});
    EXPECT_EQ(last.find("W0864"), std::string::npos);

    const std::string list = Write(job, ProofKind::List);
    ASSERT_GT(pages_, 1);
    std::string all;
    for (int p = 1; p <= pages_; ++p) {
        const std::string page = PdfText(list, p);
        EXPECT_NE(page.find("第" + std::to_string(p) + "页/共" + std::to_string(pages_) + "页"),
                  std::string::npos);
        all += page;
    }
    // Each number must appear exactly once across all list pages, so no row is lost or repeated at
    // a page break.
    for (int i = 1; i <= 1000; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "W%04d", i);
        const std::size_t first = all.find(buf);
        ASSERT_NE(first, std::string::npos) << buf;
        EXPECT_EQ(all.find(buf, first + 1), std::string::npos) << buf;
    }
}

// Serial values 8..11.
void SerialEightToEleven(std::size_t, model::SegmentNode& n) {
    n.has_serial = 1;
    n.serial_natural = 1;
    text::copy_field(n.serial_start, "8");
    text::copy_field(n.serial_end, "11");
}

// W1 twice (20 mm), an unticked row, then K8..K11 twice (10 mm): 480 dots, then 8 × 120.
TEST_F(Proof, TheIndexFindsTheCopiesOverAnyStretchOfTube) {
    const std::string k = "K№";  // the mark the serial value takes the place of
    const layout::CompiledJob job =
        Job({Row("W1"), Row("X", "", false), Row(k, "", true, 10)}, model::kCutHalf, 2,
            [](std::size_t i, model::SegmentNode& n) {
                if (i == 2) {
                    SerialEightToEleven(i, n);
                }
            });
    StripIndex index;
    index.Build(job);
    // 2 copies of W1 and 4 × 2 serial copies make 10. 2 × 240 + 8 × 120 = 1440 dots at 12 dots per
    // mm.
    EXPECT_EQ(index.copy_count(), 10);
    EXPECT_EQ(index.length_dots(), 1440);
    EXPECT_EQ(index.RowLeft(0), 0);
    EXPECT_EQ(index.RowLeft(1), 480);  // an unticked row takes no tube
    EXPECT_EQ(index.RowLeft(2), 480);
    // RowLeft gives -1 past the last row, and RowAt gives -1 from the strip's end, so the end is
    // exclusive.
    EXPECT_EQ(index.RowLeft(3), -1);
    EXPECT_EQ(index.RowAt(479), 0);
    EXPECT_EQ(index.RowAt(480), 2);
    EXPECT_EQ(index.RowAt(1440), -1);

    struct Case {
        std::int64_t x0, x1;
        std::vector<std::pair<std::int64_t, std::string>> copies;  // left end, text
    };
    // ForEach yields each copy that overlaps [x0, x1), with its left end; 479..481 catches both
    // sides of the step at 480.
    const Case cases[] = {
        {0, 1, {{0, "W1"}}},
        {479, 481, {{240, "W1"}, {480, "K8"}}},
        {700, 850, {{600, "K9"}, {720, "K10"}, {840, "K11"}}},
        {1000, 1100, {{960, "K8"}, {1080, "K9"}}},  // the second repetition starts again at 8
        {1439, 5000, {{1320, "K11"}}},
        {1440, 5000, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::int64_t, std::string>> got;
        index.ForEach(c.x0, c.x1, [&](const StripCopy& copy, std::int64_t left) {
            got.emplace_back(left, copy.text);
            // Rows are numbered from 1 here: row 1 is W1 at 240 dots, and every K copy is 120.
            EXPECT_EQ(copy.length_dots, copy.row == 1 ? 240 : 120);
        });
        EXPECT_EQ(got, c.copies) << c.x0 << ".." << c.x1;
    }
    bool more = false;
    // The third copy is K8 and points at records[2], so records keep the input row positions, the
    // unticked row included. more reports whether copies remain past the limit.
    const std::vector<StripCopy> first = strip_copies(job, 3, &more);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].text, "K8");
    EXPECT_EQ(first[2].record, &job.records[2]);
    EXPECT_TRUE(more);
    strip_copies(job, 10, &more);
    EXPECT_FALSE(more);
}

// 1000 rows × repeat 100 × serial 0..999: the last copy is found without walking the others.
TEST_F(Proof, TheIndexReachesTheEndOfAHundredMillionCopies) {
    const std::string k = "K№";  // the mark the serial value takes the place of
    const layout::CompiledJob job =
        Job(std::vector<Row>(1000, Row(k, "", true, 10)), model::kCutLine, 100,
            [](std::size_t, model::SegmentNode& n) {
                n.has_serial = 1;
                n.serial_natural = 1;
                text::copy_field(n.serial_start, "0");
                text::copy_field(n.serial_end, "999");
            });
    StripIndex index;
    index.Build(job);
    // 1000 rows × 100 repeats × 1000 serial values. At 120 dots each the strip is 1.2e10 dots
    // long, more than 32 bits can hold.
    ASSERT_EQ(index.copy_count(), 100'000'000);
    EXPECT_EQ(index.length_dots(), std::int64_t{100'000'000} * 120);
    std::vector<std::string> texts;
    index.ForEach(index.length_dots() - 1, index.length_dots(),
                  [&](const StripCopy& c, std::int64_t) {
                      texts.push_back(c.text);
                      EXPECT_EQ(c.row, 1000);
                  });
    EXPECT_EQ(texts, std::vector<std::string>{"K999"});
}

TEST_F(Proof, NothingPrintableWritesNothing) {
    const std::string path = (dir_ / "none.pdf").string();
    // Both a job whose only row is unticked and a ticked row with no text count as nothing
    // printable, for either kind.
    for (const auto& rows : std::vector<std::vector<Row>>{{{"W1", "", false}}, {{"", "", true}}}) {
        for (const ProofKind kind : {ProofKind::Strip, ProofKind::List}) {
            const ProofResult r = write_pdf(path, Job(rows), kind, {"a.qvk", "2026-05-01"});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(text::gbk_to_utf8(r.message), "没有选择（或录入）打印内容！未写入PDF。");
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

// 201 rows of 100 copies: past what a proof draws; the list has a row for each.
TEST_F(Proof, AProofOfTooManyCopiesIsRefusedTheListIsNot) {
    // 201 rows × 100 copies is 20100 marks, past the 20000 the message names.
    const std::vector<Row> rows(201, Row("W1"));
    const layout::CompiledJob job = Job(rows, model::kCutHalf, 100);
    const std::string path = (dir_ / "many.pdf").string();
    ProofResult r = write_pdf(path, job, ProofKind::Strip, {"a.qvk", "2026-05-01"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(text::gbk_to_utf8(r.message),
              "校样最多画20000个标记，此任务的标记更多，未写入PDF。请改用核对清单。");
    EXPECT_FALSE(fs::exists(path));
    r = write_pdf(path, job, ProofKind::List, {"a.qvk", "2026-05-01"});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(fs::exists(path));
}

// A save whose last step fails, as a full disk or a lost network share makes it fail.
class FailingRename : public files::SaveSteps {
  public:
    // Only the final rename fails, with ENOSPC.
    int rename(const std::string&, const std::string&) override { return ENOSPC; }
};

TEST_F(Proof, AFailedWriteKeepsTheOldFile) {
    const fs::path path = dir_ / "old.pdf";
    std::ofstream(path, std::ios::binary) << "the old proof";
    FailingRename steps;
    const ProofResult r =
        write_pdf(path.string(), Job({{"W1"}}), ProofKind::List, {"a.qvk", "2026-05-01"}, steps);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old proof");
    // The old file keeps its contents and is the only entry in the directory, so the failed save
    // leaves no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace qvprt::proof
