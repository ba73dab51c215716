// QElectroTech projects and EPLAN labelling exports read as workbooks: small projects that show
// one rule each, and files built to cost memory or time. The example projects are checked cell by
// cell in sheet_samples_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_test_util.h"
#include "files/sheet_reader.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Parses the text as a file named t.qet with the given sheet index. In these tests index 0 is the
// ends sheet and 1 the wires sheet; the default -1 also yields the ends sheet. When a corpus name
// is given, the bytes are kept under it before parsing.
SheetResult read(const std::string& xml, int sheet = -1, const char* corpus_name = nullptr) {
    const Bytes b = bytes_of(xml);
    if (corpus_name != nullptr) {
        testing::keep_in_corpus(corpus_name, b);
    }
    ReadOptions o;
    o.sheet = sheet;
    return parse_sheet(b, "t.qet", o);
}

// Every row as "A|B|...", the cells' texts joined.
std::vector<std::string> rows_of(const Sheet& s) {
    // A row of cells W2 and K1 gives "W2|K1", and an empty row gives "". Only the cells the row
    // holds are joined, so trailing empty cells appear only when the reader kept them.
    std::vector<std::string> out;
    for (const SheetRow& row : s.rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += (i == 0 ? "" : "|") + row[i].text;
        }
        out.push_back(line);
    }
    return out;
}

// A symbol with two terminals; `link` its link_type, `uuids` whether its terminals carry uuids,
// `names` their names.
std::string definition(const std::string& name, const std::string& link, bool uuids,
                       const std::string& n1 = "", const std::string& n2 = "") {
    // The terminals lie at y -10 and 10. A name or uuid attribute is written only when asked for,
    // so k.elmt in kSymbols has nameless terminals, while u.elmt has {t1} named A1 and {t2} named
    // A2.
    std::string d = "<element name=\"" + name + "\"><definition type=\"element\" link_type=\"" +
                    link + "\"><description>";
    d += "<terminal orientation=\"n\" x=\"0\" y=\"-10\"" +
         (n1.empty() ? std::string() : " name=\"" + n1 + "\"") + (uuids ? " uuid=\"{t1}\"" : "") +
         "/>";
    d += "<terminal orientation=\"s\" x=\"0\" y=\"10\"" +
         (n2.empty() ? std::string() : " name=\"" + n2 + "\"") + (uuids ? " uuid=\"{t2}\"" : "") +
         "/>";
    return d + "</description></definition></element>";
}

// An instance of `type` whose terminals have ids `id1`, `id2` (placed as the definition's, moved
// 4 units in).
std::string element(const std::string& type, const std::string& uuid, const std::string& label,
                    int id1, int id2, const std::string& links = "") {
    // Instance terminals sit at y -6 and 6, the definition's -10 and 10 moved 4 units inwards. id1
    // and id2 are the numbers that conductors give in terminal1 and terminal2.
    std::string e = "<element type=\"embed://import/" + type + "\" uuid=\"" + uuid +
                    "\"><terminals><terminal id=\"" + std::to_string(id1) +
                    "\" orientation=\"0\" x=\"0\" y=\"-6\"/>";
    // A negative id2 leaves a single terminal, as the report elements in these tests have.
    if (id2 >= 0) {
        e += "<terminal id=\"" + std::to_string(id2) + "\" orientation=\"2\" x=\"0\" y=\"6\"/>";
    }
    e += "</terminals>";
    // links holds link_uuid entries naming the reports this one is joined to.
    if (!links.empty()) {
        e += "<links_uuids>" + links + "</links_uuids>";
    }
    // With an empty label the element has no label information at all. Its ends then show only a
    // terminal name, as PE does.
    if (!label.empty()) {
        e += "<elementInformations><elementInformation name=\"label\">" + label +
             "</elementInformation></elementInformations>";
    }
    return e + "</element>";
}

// Both terminal ids refer to the same folio. An id that no element has is still written as given.
std::string conductor(const std::string& num, int t1, int t2) {
    return "<conductor num=\"" + num + "\" terminal1=\"" + std::to_string(t1) + "\" terminal2=\"" +
           std::to_string(t2) + "\"/>";
}

std::string project(const std::vector<std::string>& folios, const std::string& collection) {
    std::string p = "<project version=\"0.80\" title=\"t\">";
    for (const std::string& f : folios) {
        p += "<diagram>" + f + "</diagram>";
    }
    return p + "<collection><category name=\"import\">" + collection +
           "</category></collection></project>";
}

// Five symbols: k with nameless terminals, x whose second terminal is named "_", u with uuids and
// names, and the two report kinds whose link_type makes them carry a wire on.
const std::string kSymbols = definition("k.elmt", "simple", false, "", "") +
                             definition("x.elmt", "simple", false, "1", "_") +
                             definition("u.elmt", "simple", true, "A1", "A2") +
                             definition("next.elmt", "next_report", false) +
                             definition("prev.elmt", "previous_report", false);

std::string link(const std::string& uuid) {
    return "<link_uuid uuid=\"" + uuid + "\"/>";
}

TEST(QetProject, EndsAndWiresOfOneFolio) {
    // K1 (no terminal names), X1 (terminal "1" by definition, "_" is none), an unlabelled
    // element with an instance terminal name, one by uuid with names from its definition.
    const std::string folio =
        "<elements>" + element("k.elmt", "{k1}", "K1", 1, 2) +
        element("x.elmt", "{x1}", "X1", 3, 4) +
        "<element type=\"embed://import/k.elmt\" uuid=\"{n}\"><terminals><terminal id=\"5\" "
        "orientation=\"0\" x=\"0\" y=\"-6\" name=\"PE\"/></terminals></element>" +
        element("u.elmt", "{u1}", "", 7, 8) + "</elements><conductors>" + conductor("W10", 1, 3) +
        conductor("W2", 2, 4) + conductor("_", 1, 4) + conductor(" ", 1, 4) +
        conductor(" W3 ", 5, 2) +
        "<conductor num=\"W4\" element1=\"{u1}\" terminal1=\"{t2}\" element1_label=\"U9\" "
        "terminal2=\"3\"/></conductors>";
    // Index 0 asks for the ends sheet, where each numbered conductor gives two rows, one seen from
    // each end.
    const SheetResult ends = read(project({folio}, kSymbols), 0, "qet-one-folio.qet");
    ASSERT_TRUE(ends.ok()) << text::gbk_to_utf8(ends.message);
    EXPECT_EQ(SheetKind::Qet, ends.kind);
    EXPECT_EQ((std::vector<std::string>{"线端", "导线"}), ends.sheet_names);
    // W10 joins terminal 1 (K1, nameless) to terminal 3 (X1's first, named "1" by its definition),
    // hence K1 and X1:1. W2 ends on X1's terminal named "_", shown as plain X1. W4 names {u1}'s
    // terminal {t2}, which is A2, and since {u1} has no label, element1_label U9 stands in. The
    // "_" and " " conductors give no rows, " W3 " is trimmed, and W10 sorts after W4.
    EXPECT_EQ((std::vector<std::string>{
                  "线号|本端|对端|本端元件|本端端子|对端元件|对端端子|页",
                  "W2|K1|X1|K1||X1||1",
                  "W2|X1|K1|X1||K1||1",
                  "W3|K1|PE|K1|||PE|1",
                  "W3|PE|K1||PE|K1||1",
                  "W4|U9:A2|X1:1|U9|A2|X1|1|1",
                  "W4|X1:1|U9:A2|X1|1|U9|A2|1",
                  "W10|K1|X1:1|K1||X1|1|1",
                  "W10|X1:1|K1|X1|1|K1||1",
              }),
              rows_of(ends.sheet));
    // One row per wire, from terminal1's end to terminal2's, so W3 runs from PE to K1.
    const SheetResult wires = read(project({folio}, kSymbols), 1);
    ASSERT_TRUE(wires.ok());
    EXPECT_EQ((std::vector<std::string>{"线号|起点|终点|页", "W2|K1|X1|1", "W3|PE|K1|1",
                                        "W4|U9:A2|X1:1|1", "W10|K1|X1:1|1"}),
              rows_of(wires.sheet));
}

// Wires that cross folios through reports: one wire when every report of the junction is linked
// and it has two real ends; otherwise each conductor for itself, with the far end left empty.
TEST(QetProject, FolioReports) {
    // far_ends counts the conductors leaving R2 on folio 2, where 2 makes the junction branch.
    // notes is how many notes the read must produce.
    const struct {
        const char* what;
        std::string links1, links2;  // of the report on folio 1, on folio 2
        int far_ends;                // real ends on folio 2
        std::vector<std::string> wires;
        std::size_t notes;
    } cases[] = {
        {"linked one way", link("{r2}"), "", 1, {"线号|起点|终点|页", "7|A|B|1, 2"}, 0},
        {"linked the other way", "", link("{r1}"), 1, {"线号|起点|终点|页", "7|A|B|1, 2"}, 0},
        {"linked to itself alone", link("{r1}"), "", 1, {"线号|起点|终点|页", "7|A||1"}, 1},
        {"not linked", "", "", 1, {"线号|起点|终点|页", "7|A||1"}, 1},
        {"branching", link("{r2}"), link("{r1}"), 2, {"线号|起点|终点|页", "7|A||1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Folio 1: wire 7 from A's terminal 1 to R1's only terminal, 3.
        const std::string f1 = "<elements>" + element("k.elmt", "{a}", "A", 1, 2) +
                               element("next.elmt", "{r1}", "R1", 3, -1, c.links1) +
                               "</elements><conductors>" + conductor("7", 1, 3) + "</conductors>";
        // Folio 2 reuses the ids 1 to 3 on other elements. Terminal ids count per folio, so 3 here
        // is R2's terminal, joined by a conductor without a number.
        std::string f2 = "<elements>" + element("k.elmt", "{b}", "B", 1, 2) +
                         element("prev.elmt", "{r2}", "R2", 3, -1, c.links2) +
                         "</elements><conductors>" + conductor("", 3, 1);
        // A second conductor from R2 to B's other terminal gives the junction a third real end.
        if (c.far_ends == 2) {
            f2 += conductor("", 3, 2);
        }
        f2 += "</conductors>";
        const SheetResult r = read(project({f1, f2}, kSymbols), 1, "qet-reports.qet");
        ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
        // The far side's conductor has no number: a wire takes the number of either.
        EXPECT_EQ(c.wires, rows_of(r.sheet));
        // Each case whose wire cannot be joined leaves exactly one note; the joined ones leave
        // none.
        EXPECT_EQ(c.notes, r.notes.size());
    }
}

TEST(QetProject, OddConductorsAreNamedNotDropped) {
    const std::string folio =
        "<elements>" + element("k.elmt", "{a}", "A", 1, 2) + element("k.elmt", "{b}", "B", 3, 4) +
        element("next.elmt", "{r1}", "R1", 5, -1) + element("next.elmt", "{r2}", "R2", 6, -1) +
        "</elements><conductors>" + conductor("1", 1, 3) + conductor("1", 3, 1) +
        conductor("2", 5, 6) + conductor("3", 2, 99) + "<conductor num=\"4\" terminal1=\"4\"/>" +
        "</conductors>";
    // The two conductors between terminals 1 and 3 each give two rows. Conductor 2 joins the
    // reports R1 and R2 and gives none. Conductor 3 goes to terminal 99, which no element has, and
    // conductor 4 has no terminal2, so each keeps its one end with the far side empty.
    const SheetResult r = read(project({folio}, kSymbols));
    ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
    EXPECT_EQ((std::vector<std::string>{"线号|本端|对端|本端元件|本端端子|对端元件|对端端子|页",
                                        "1|A|B|A||B||1", "1|A|B|A||B||1", "1|B|A|B||A||1",
                                        "1|B|A|B||A||1", "3|A||A||||1", "4|B||B||||1"}),
              rows_of(r.sheet));
    // The pair between the same terminals, the report-to-report conductor, the two missing ends.
    EXPECT_EQ(4u, r.notes.size());
}

// Reports linked in a loop, to themselves and through conductors all form one junction.
TEST(QetProject, ReportLoopsEndAsOneJunction) {
    // A has terminals 1 and 2, B has 3 and 4. The reports take ids 100 to 199, so wire 9 starts at
    // r0 and the numberless conductor ends at r99.
    std::string elements =
        element("k.elmt", "{a}", "A", 1, 2) + element("k.elmt", "{b}", "B", 3, 4);
    std::string conductors = conductor("9", 1, 100) + conductor("", 3, 199);
    // Report i links itself and i+1, and r99 links r0, which closes a ring. Even i are next
    // reports, odd i are previous ones.
    for (int i = 0; i < 100; ++i) {
        const std::string me = "{r" + std::to_string(i) + "}";
        const std::string next = "{r" + std::to_string((i + 1) % 100) + "}";
        elements += element(i % 2 == 0 ? "next.elmt" : "prev.elmt", me, "", 100 + i, -1,
                            link(me) + link(next));
        // Every tenth report is also wired to the one 50 ahead, for example 100 to 150 and 190 to
        // 140. This adds conductors that stay inside the junction.
        if (i % 10 == 0) {
            conductors += conductor("", 100 + i, 100 + (i + 50) % 100);
        }
    }
    const std::string folio =
        "<elements>" + elements + "</elements><conductors>" + conductors + "</conductors>";
    const SheetResult r = read(project({folio}, kSymbols), 1);
    ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
    // All 100 reports form one junction whose only real ends are A and B. The numberless conductor
    // takes 9, and one wire remains.
    EXPECT_EQ((std::vector<std::string>{"线号|起点|终点|页", "9|A|B|1"}), rows_of(r.sheet));
}

// Their time is measured by bench/hostile_bench.cpp, not here.
TEST(QetProject, HostileProjectsAreRefusedOrReadWithinTheBudget) {
    std::string deep = "<project version=\"0.80\"><diagram>";
    for (int i = 0; i < 300; ++i) {
        deep += "<elements>";
    }
    // 300 elements opened and never closed; this read must end as Damaged.
    const SheetResult nested = read(deep);
    EXPECT_EQ(SheetError::Damaged, nested.error);

    std::string many = "<project version=\"0.80\"><diagram><conductors>";
    // Each <conductor/> is 12 bytes, so the million come to 12,000,000 bytes plus the frame, and
    // 13 MB covers them without regrowth.
    many.reserve(13'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        many += "<conductor/>";
    }
    many += "</conductors></diagram></project>";
    // A million conductors must be refused as TooComplex rather than turned into a sheet.
    const SheetResult crowded = read(many);
    EXPECT_EQ(SheetError::TooComplex, crowded.error) << text::gbk_to_utf8(crowded.message);

    // One element with a long label, and many conductors ending on it: the label is kept once.
    std::string shared = "<project version=\"0.80\"><diagram><elements>" +
                         element("k.elmt", "{a}", std::string(2000, 'L'), 1, 2) +
                         "</elements><conductors>";
    // 90,000 conductors all run from terminal 1 to 2 of A. If each end copied the 2,000-byte
    // label, the two ends of every conductor would hold 360 MB.
    for (int i = 0; i < 90'000; ++i) {
        shared += conductor(std::to_string(i), 1, 2);
    }
    shared += "</conductors></diagram><collection><category name=\"import\">" + kSymbols +
              "</category></collection></project>";
    const SheetResult big = read(shared);
    ASSERT_TRUE(big.ok()) << text::gbk_to_utf8(big.message);
    // Rows stop at kMaxSheetRow, the header included, and more_rows reports the rest. rows[1] is
    // the first wire, numbered 0.
    EXPECT_EQ(static_cast<std::size_t>(kMaxSheetRow), big.sheet.rows.size());
    EXPECT_TRUE(big.sheet.more_rows);
    EXPECT_EQ("0", big.sheet.rows[1][0].text);
    // One long label and many terminals by uuid, each name new: every end's text would be a copy
    // of the label; past the sheet's text the project is refused.
    std::string terminals, ends;
    // Terminal i is named i and has uuid {ti}. Conductor i runs from {ti} to {t0}, both on element
    // {a}.
    for (int i = 0; i < 20'000; ++i) {
        const std::string id = std::to_string(i);
        terminals += "<terminal orientation=\"n\" x=\"0\" y=\"0\" name=\"" + id + "\" uuid=\"{t" +
                     id + "}\"/>";
        ends += "<conductor num=\"" + id + "\" element1=\"{a}\" terminal1=\"{t" + id +
                "}\" element2=\"{a}\" terminal2=\"{t0}\"/>";
    }
    // Each end's text would be the 4,000-byte label joined to a distinct terminal name, about
    // 20,000 × 2 × 4,000 = 160 MB of copies.
    const SheetResult copies =
        read("<project version=\"0.100.0\"><diagram><elements>" +
             element("big.elmt", "{a}", std::string(4000, 'L'), 1, 2) + "</elements><conductors>" +
             ends +
             "</conductors></diagram><collection><category name=\"import\"><element "
             "name=\"big.elmt\"><definition><description>" +
             terminals + "</description></definition></element></category></collection></project>");
    EXPECT_EQ(SheetError::TooComplex, copies.error) << text::gbk_to_utf8(copies.message);
}

TEST(QetProject, OtherProjectsAreNoQetProject) {
    // A <project> of another program is an XML file like any other.
    const SheetResult r = read("<?xml version=\"1.0\"?><project><name>x</name></project>");
    EXPECT_EQ(SheetError::NotSpreadsheet, r.error);
}

// Unlike read, every call keeps its bytes under labels.eplan.xml, and the file is parsed as
// labels.xml.
SheetResult read_eplan(const std::string& xml, int sheet = -1) {
    const Bytes b = bytes_of(xml);
    testing::keep_in_corpus("labels.eplan.xml", b);
    ReadOptions o;
    o.sheet = sheet;
    return parse_sheet(b, "labels.xml", o);
}

// Properties are written in the order given, which need not follow the header's column order.
std::string eplan_label(const std::vector<std::pair<std::string, std::string>>& props) {
    std::string l = "<Label>";
    for (const auto& [name, value] : props) {
        l += "<Property><PropertyName>" + name + "</PropertyName><PropertyValue>" + value +
             "</PropertyValue></Property>";
    }
    return l + "</Label>";
}

TEST(EplanLabelling, ValuesGoToTheirPropertysColumn) {
    // Page 1 declares three columns. Its first Line holds two labels, its second Line one, and
    // page 2 has its own header N.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><EplanLabelling><Document><Page>"
        "<ColumnHeader><PropertyName>Connection designation</PropertyName>"
        "<PropertyName>Source</PropertyName><PropertyName>Target</PropertyName></ColumnHeader>"
        "<Line separator=\";\">" +
        eplan_label(
            {{"Target", "-X1:2"}, {"Connection designation", "W10"}, {"Source", "-K1:A1"}}) +
        eplan_label({{"Connection designation", "W2"}, {"Cross-section", "1,5 mm²"}}) +
        "</Line><Line separator=\";\">" + eplan_label({{"Source", "-Q1:1"}}) +
        "</Line></Page><Page><ColumnHeader><PropertyName>N</PropertyName></ColumnHeader>"
        "<Line>" +
        eplan_label({{"N", "2"}}) + "</Line></Page></Document></EplanLabelling>";
    // With no sheet index, the first page is read. Each label becomes a row in the order met. A
    // property missing from the header (Cross-section) gets a new column after the declared ones,
    // and a label's absent properties stay empty.
    const SheetResult first = read_eplan(xml);
    ASSERT_TRUE(first.ok()) << text::gbk_to_utf8(first.message);
    EXPECT_EQ(SheetKind::Eplan, first.kind);
    EXPECT_EQ((std::vector<std::string>{"页1", "页2"}), first.sheet_names);
    EXPECT_EQ((std::vector<std::string>{
                  "Connection designation|Source|Target|Cross-section",
                  "W10|-K1:A1|-X1:2",
                  "W2|||1,5 mm²",
                  "|-Q1:1",
              }),
              rows_of(first.sheet));
    // Index 1 is page 2, which starts from its own header row.
    const SheetResult second = read_eplan(xml, 1);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ("页2", second.sheet.name);
    EXPECT_EQ((std::vector<std::string>{"N", "2"}), rows_of(second.sheet));
}

TEST(EplanLabelling, DeepOrCrowdedFilesAreRefused) {
    // 300 unclosed Line elements inside one page must give Damaged.
    std::string deep = "<EplanLabelling><Document><Page>";
    for (int i = 0; i < 300; ++i) {
        deep += "<Line>";
    }
    EXPECT_EQ(SheetError::Damaged, read_eplan(deep).error);
    std::string pages = "<EplanLabelling><Document>";
    // 40,000 empty pages, each of which would be a sheet, must give TooComplex.
    for (int i = 0; i < 40'000; ++i) {
        pages += "<Page/>";
    }
    pages += "</Document></EplanLabelling>";
    EXPECT_EQ(SheetError::TooComplex, read_eplan(pages).error);
}

}  // namespace
}  // namespace qvprt::files
