// QElectroTech projects (.qet): the numbered wires of every folio as two sheets, 线端 (one row per
// wire end) and 导线 (one row per wire), which an import reads like any workbook.
//
// A conductor names its ends either by a terminal id inside its folio (terminal1="13") or, where
// the symbol's definition gives its terminals uuids, by the element's uuid and the definition
// terminal's uuid; one file, and even one conductor, may use both. Folio reports (the arrows that
// carry a wire to another folio) are not ends: two conductors that meet only through linked reports
// are one wire.
#include <QString>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "files/sheet_xml.h"
#include "text/natural_order.h"

namespace qvprt::files::sheet {
namespace {

// Elements, terminals and conductors of one project together. Real projects hold a few thousand;
// the cap keeps a file built of nothing but them well inside the import's memory and time.
constexpr long long kMaxQetParts = 100'000;

// The side a terminal faces, used only to pair an instance's terminal with its definition's; None
// stands for any orientation text not understood, and such a terminal is never paired.
enum class Side : signed char { North, East, South, West, None };

// Instances write 0..3, definitions n/e/s/w.
Side side_of(QStringView s) {
    // Trimmed and lower-cased first, so " E " and "e" both give East; anything other than the four
    // digits or four letters gives None.
    const QString t = s.trimmed().toString().toLower();
    if (t == QLatin1StringView("0") || t == QLatin1StringView("n")) {
        return Side::North;
    }
    if (t == QLatin1StringView("1") || t == QLatin1StringView("e")) {
        return Side::East;
    }
    if (t == QLatin1StringView("2") || t == QLatin1StringView("s")) {
        return Side::South;
    }
    if (t == QLatin1StringView("3") || t == QLatin1StringView("w")) {
        return Side::West;
    }
    return Side::None;
}

// An unreadable or infinite value becomes NaN, and since every comparison with NaN is false, a
// terminal with such a coordinate never matches a definition terminal in definition_terminal.
double coordinate(QStringView s) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::nan("");
}

// Lives as long as the program, so an End's name and far_of can point or refer to it after the
// reader is gone.
const std::string kEmpty;

// "_" is QElectroTech's text for "nothing given".
bool given(const std::string& s) {
    // Both the empty text and "_" count as missing, for conductor numbers and terminal names
    // alike.
    return !s.empty() && s != "_";
}

// A terminal as the symbol's definition draws it: its position and side are matched against an
// instance's, and its uuid against a conductor end that names its terminal by uuid.
struct DefTerminal {
    double x = 0, y = 0;
    Side side = Side::None;
    std::string name, uuid;
};

// report is set when the definition's link_type is next_report or previous_report; only such
// elements take part in joining wires across folios.
struct Definition {
    bool report = false;
    std::vector<DefTerminal> terminals;
};

// id falls back to -1 when unreadable, and only ids of 0 and up go into the (folio, id) lookup, so
// such a terminal can never be an end.
struct InstTerminal {
    long long id = 0;
    double x = 0, y = 0;
    Side side = Side::None;
    std::string name;
};

// def is filled in by Resolve from type; it stays null when the collection has no definition at
// that path, and the element then counts as neither a report nor a matched symbol.
struct Element {
    int folio = 0;
    std::string type;  // the definition's path in the project's collection
    std::string uuid;
    std::string label;
    std::vector<std::string> links;
    std::vector<InstTerminal> terminals;
    const Definition* def = nullptr;
    bool report() const { return def != nullptr && def->report; }
};

// What an end names beyond a terminal id; most ends have none of it, and a project of many
// conductors would pay for four empty strings per end.
struct EndExtra {
    std::string element, terminal;  // uuids
    std::string label, name;        // the conductor's own copies (element1_label, terminalname1)
};

// present is false when the end's terminal attribute is missing or, for an end by id, is negative;
// extra is -1 when the conductor wrote no uuids, label or name for this end.
struct EndRef {
    bool present = false;
    bool by_uuid = false;
    long long id = 0;
    int extra = -1;  // into the project's extras
};

struct Conductor {
    int folio = 0;
    std::string num;  // trimmed; empty or "_": no number
    EndRef ends[2];
    bool numbered() const { return given(num); }
};

// One end as the sheets show it.
struct EndText {
    std::string text, label, name;
};

// An end found in the project. Its texts point into what was read: many conductors may end on
// one element, and a copy of its label for each would let a small file cost gigabytes.
struct End {
    int element = -1;         // -1: not found
    // The key that tells terminals of one element apart: 0 and up is a definition terminal's
    // index, -2 - k is the element's k-th own terminal with no definition match, and 1,000,000,000
    // up stands for a uuid the definition lacks.
    long long terminal = -1;  // which terminal of the element, for telling equal ends
    const std::string* label = nullptr;
    const std::string* name = nullptr;
    bool report = false;
    bool real() const { return element >= 0 && !report; }
};

// Calls must go Read, then Resolve, then Build: Resolve needs every element and definition read,
// and Build reads found_ and the lookups Resolve fills. The rows Build makes point into
// conductors_, texts_ and none_, so the Project must outlive the rows and conductors_ must not
// grow after Build.
class Project {
  public:
    Parsed Read(Bytes bytes);
    bool HasFolios() const { return folios_ > 0; }
    // The ends' texts passed what a sheet holds: a file built of ever new labels.
    bool TooMuchText() const { return text_bytes_ > kMaxSheetTextBytes; }
    void Resolve();
    void Build();

    std::vector<std::string> notes;
    struct EndRow {
        const std::string* num;
        const EndText* self;
        const EndText* far;  // null: no far end
        int folio;
    };
    struct WireRow {
        const std::string* num;
        const EndText* from;
        const EndText* to;
        int folio1, folio2;  // folio2 0: one folio
    };
    std::vector<EndRow> end_rows;
    std::vector<WireRow> wire_rows;

  private:
    // Counts every element, instance terminal, link, conductor, definition and definition terminal
    // against one shared cap.
    bool Spend() { return ++parts_ <= kMaxQetParts; }
    // A file built to make a note of every conductor gets the first of them and a count.
    void Note(std::string s) {
        // Keeps the first kMaxNotes notes and only counts the rest; Build adds one summary note
        // for that count, so notes may end one past the cap.
        if (notes.size() < kMaxNotes) {
            notes.push_back(std::move(s));
        } else {
            ++more_notes_;
        }
    }
    static constexpr std::size_t kMaxNotes = 200;
    long long more_notes_ = 0;
    End Find(const Conductor& c, int side) const;
    const EndText* TextOf(std::size_t conductor, int side);
    int Root(int e);
    void Join(int a, int b);

    std::map<std::string, Definition> defs_;
    std::vector<Element> elements_;
    std::vector<Conductor> conductors_;
    std::vector<EndExtra> extras_;
    const EndExtra no_extra_{};
    long long parts_ = 0;
    int folios_ = 0;

    std::unordered_map<std::string, int> by_uuid_;
    // Terminal ids are only unique within a folio, so the folio is part of the key; emplace keeps
    // the first terminal when a folio repeats an id.
    std::map<std::pair<int, long long>, std::pair<int, int>> by_id_;  // (folio, id) -> terminal
    // Indexed conductor * 2 + side, in the order of conductors_.
    std::vector<End> found_;                                          // 2 per conductor
    std::vector<int> text_index_;  // 2 per conductor, into texts_; -1 not made yet
    // (label, name) as found: into texts_.
    std::map<std::pair<const std::string*, const std::string*>, int> shared_text_;
    long long text_bytes_ = 0;
    // A deque, so adding a text never moves the ones already made, which rows and text_index_
    // still refer to.
    std::deque<EndText> texts_;  // rows point to them
    long long path_bytes_ = 0;
    // Union-find over element indices: reports linked to one another, or joined by a conductor,
    // end up under one root.
    std::vector<int> parent_;  // reports joined into junctions
    // The blank end given to the missing side of a wire row.
    EndText none_;
};

// Reads the XML as a stream of start, text and end events, tracking by depth which folio, element,
// label, category and definition is open; nothing is resolved here, only gathered.
Parsed Project::Read(Bytes bytes) {
    XmlPart x(bytes, "QElectroTech项目");
    // Where the reader is: the depth each open construct began at, 0 when not in one.
    int diagram = 0, collection = 0, element = 0, definition = 0, label = 0;
    std::vector<std::pair<int, std::string>> categories;  // the collection's folders
    std::string def_path;
    int def_element = 0;  // depth of the collection's <element> that holds a definition
    Definition* def = nullptr;
    auto too_many = [&] {
        return failed(SheetError::TooComplex,
                      "元件、端子和导线超过" + std::to_string(kMaxQetParts) + "个");
    };
    while (!x.done()) {
        x.next();
        if (!x.ok()) {
            return x.failure();
        }
        // Depth 1 is the root element; deeper events are sorted by what is open around them.
        const int d = x.depth();
        if (x.is_start()) {
            if (d == 1) {
                if (!x.at_start("project")) {
                    return failed(SheetError::NotSpreadsheet, "XML文件");
                }
                continue;
            }
            // Outside both a folio and the collection, only a <diagram> or <collection> start is
            // taken; each <diagram> raises folios_, so folio numbers start at 1 in the file's
            // order.
            if (diagram == 0 && collection == 0) {
                if (x.at_start("diagram")) {
                    diagram = d;
                    ++folios_;
                } else if (x.at_start("collection")) {
                    collection = d;
                }
                continue;
            }
            if (diagram != 0) {
                if (element == 0 && x.at_start("element")) {
                    if (!Spend()) {
                        return too_many();
                    }
                    element = d;
                    Element e;
                    e.folio = folios_;
                    const QString type = x.attr("type").toString();
                    e.type = utf8_head(type.startsWith(QLatin1StringView("embed://"))
                                           ? QStringView(type).mid(8)
                                           : QStringView(type));
                    e.uuid = utf8_head(x.attr("uuid"));
                    elements_.push_back(std::move(e));
                } else if (element != 0 && x.at_start("terminal")) {
                    if (!Spend()) {
                        return too_many();
                    }
                    InstTerminal t;
                    t.id = attr_number(x.attr("id"), -1);
                    t.x = coordinate(x.attr("x"));
                    t.y = coordinate(x.attr("y"));
                    t.side = side_of(x.attr("orientation"));
                    t.name = utf8_head(x.attr("name"));
                    elements_.back().terminals.push_back(std::move(t));
                } else if (element != 0 && x.at_start("link_uuid")) {
                    if (!Spend()) {
                        return too_many();
                    }
                    elements_.back().links.push_back(utf8_head(x.attr("uuid")));
                } else if (element != 0 && label == 0 && x.at_start("elementInformation") &&
                           x.attr("name") == QLatin1StringView("label")) {
                    label = d;
                    elements_.back().label.clear();
                } else if (element == 0 && x.at_start("conductor")) {
                    if (!Spend()) {
                        return too_many();
                    }
                    Conductor c;
                    c.folio = folios_;
                    c.num = utf8_head(x.attr("num").trimmed());
                    // For each end: an end by uuid is present whenever a terminal attribute
                    // exists, even empty; an end by id needs a readable id of 0 or more. An
                    // EndExtra is made only when the end has uuids, a label or a name, so most
                    // ends cost no extra strings.
                    for (int s = 0; s < 2; ++s) {
                        const char* const kTerminal[] = {"terminal1", "terminal2"};
                        const char* const kElement[] = {"element1", "element2"};
                        const char* const kLabel[] = {"element1_label", "element2_label"};
                        const char* const kName[] = {"terminalname1", "terminalname2"};
                        EndRef& r = c.ends[s];
                        const QStringView terminal = x.attr(kTerminal[s]);
                        const QStringView owner = x.attr(kElement[s]);
                        const QStringView given_label = x.attr(kLabel[s]);
                        const QStringView given_name = x.attr(kName[s]);
                        r.present = !terminal.isNull();
                        r.by_uuid = !owner.isNull();
                        if (!r.by_uuid) {
                            r.id = attr_number(terminal, -1);
                            r.present = r.present && r.id >= 0;
                        }
                        if (r.by_uuid || !given_label.isEmpty() || !given_name.isEmpty()) {
                            r.extra = static_cast<int>(extras_.size());
                            EndExtra& e = extras_.emplace_back();
                            if (r.by_uuid) {
                                e.element = utf8_head(owner);
                                e.terminal = utf8_head(terminal);
                            }
                            e.label = utf8_head(given_label);
                            e.name = utf8_head(given_name);
                        }
                    }
                    conductors_.push_back(std::move(c));
                }
                continue;
            }
            // The collection: folders of symbol definitions, found by their path.
            if (def == nullptr && x.at_start("category")) {
                categories.emplace_back(d, utf8_head(x.attr("name")));
            } else if (def == nullptr && def_element == 0 && x.at_start("element")) {
                def_element = d;
                def_path.clear();
                for (const auto& c : categories) {
                    def_path += c.second + "/";
                }
                def_path += utf8_head(x.attr("name"));
            } else if (def == nullptr && def_element != 0 && x.at_start("definition")) {
                // Folder names add up along a deep path: its bytes are counted, not the file's.
                path_bytes_ += static_cast<long long>(def_path.size());
                if (!Spend() || path_bytes_ > kMaxSheetTextBytes) {
                    return too_many();
                }
                definition = d;
                // A second definition at the same path starts over from an empty Definition, so
                // the later one wins; the map keeps def valid while other paths are added.
                def = &defs_[def_path];
                *def = Definition{};
                const QStringView link = x.attr("link_type");
                def->report = link == QLatin1StringView("next_report") ||
                              link == QLatin1StringView("previous_report");
            } else if (def != nullptr && x.at_start("terminal")) {
                if (!Spend()) {
                    return too_many();
                }
                DefTerminal t;
                t.x = coordinate(x.attr("x"));
                t.y = coordinate(x.attr("y"));
                t.side = side_of(x.attr("orientation"));
                t.name = utf8_head(x.attr("name"));
                t.uuid = utf8_head(x.attr("uuid"));
                def->terminals.push_back(std::move(t));
            }
        } else if (x.is_text()) {
            // Label text may arrive in pieces; each is appended, capped at a cell's text limit.
            if (label != 0) {
                append_capped(elements_.back().label, utf8_head(x.text()));
            }
        } else if (x.is_end()) {
            // The construct that began at depth d + 1 ends here.
            const int began = d + 1;
            // Each marker is cleared only by the end of the construct that set it, so an unrelated
            // closing tag deeper down leaves it alone.
            if (began == label) {
                label = 0;
            }
            if (began == element) {
                element = 0;
            }
            if (began == diagram) {
                diagram = 0;
            }
            if (began == definition) {
                definition = 0;
                def = nullptr;
            }
            if (began == def_element) {
                def_element = 0;
            }
            if (!categories.empty() && began == categories.back().first) {
                categories.pop_back();
            }
            if (began == collection) {
                collection = 0;
            }
        }
    }
    // Success, even with no folio found; the caller checks HasFolios.
    return {};
}

// Path halving: each step points a node at its grandparent, so later lookups along the same chain
// are shorter.
int Project::Root(int e) {
    while (parent_[static_cast<std::size_t>(e)] != e) {
        int& p = parent_[static_cast<std::size_t>(e)];
        p = parent_[static_cast<std::size_t>(p)];
        e = p;
    }
    return e;
}

// The lower root always wins, so every set's root is its lowest element index and junctions, kept
// in a map by root, come out in element order.
void Project::Join(int a, int b) {
    a = Root(a);
    b = Root(b);
    if (a != b) {
        parent_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
}

// The terminal of a definition an instance's terminal stands for: same orientation, and 4 units
// further out, as QElectroTech places an instance's terminal at the element's side of its line.
const DefTerminal* definition_terminal(const Definition& def, const InstTerminal& t) {
    double dx = 0, dy = 0;
    switch (t.side) {
        case Side::North:
            dy = 4;
            break;
        case Side::East:
            dx = -4;
            break;
        case Side::South:
            dy = -4;
            break;
        case Side::West:
            dx = 4;
            break;
        case Side::None:
            return nullptr;
    }
    for (const DefTerminal& d : def.terminals) {
        if (d.side == t.side && std::fabs(d.x + dx - t.x) < 0.01 &&
            std::fabs(d.y + dy - t.y) < 0.01) {
            return &d;
        }
    }
    return nullptr;
}

// Works out one end of a conductor: the element and terminal it names, whether that element is a
// report, and the label and name to show, each text pointing into what Read kept.
End Project::Find(const Conductor& c, int side) const {
    const EndRef& ref = c.ends[side];
    const EndExtra& r = ref.extra >= 0 ? extras_[static_cast<std::size_t>(ref.extra)] : no_extra_;
    End end;
    if (!ref.present) {
        return end;
    }
    const std::string* name = nullptr;
    // By uuid: the element by its uuid, then its definition's terminal by uuid, which also gives
    // the terminal's name.
    if (ref.by_uuid) {
        const auto e = by_uuid_.find(r.element);
        if (e == by_uuid_.end()) {
            return end;
        }
        end.element = e->second;
        const Element& el = elements_[static_cast<std::size_t>(end.element)];
        if (el.def != nullptr) {
            for (std::size_t i = 0; i < el.def->terminals.size(); ++i) {
                if (el.def->terminals[i].uuid == r.terminal) {
                    end.terminal = static_cast<long long>(i);
                    name = &el.def->terminals[i].name;
                    break;
                }
            }
        }
        // Kept at 1,000,000,000 and up, apart from definition indices and the negative keys of
        // instance terminals, so equal uuids on one element still count as one terminal.
        if (end.terminal < 0) {
            // Unknown to the definition: told apart by its uuid alone.
            end.terminal =
                1'000'000'000LL +
                static_cast<long long>(std::hash<std::string>{}(r.terminal) % 1'000'000'000ULL);
        }
    } else {
        // By id: the key -2 - k is replaced by the definition terminal's index when one matches,
        // so an end by id and an end by uuid on the same terminal get the same key.
        const auto t = by_id_.find({c.folio, ref.id});
        if (t == by_id_.end()) {
            return end;
        }
        end.element = t->second.first;
        const Element& el = elements_[static_cast<std::size_t>(end.element)];
        const InstTerminal& it = el.terminals[static_cast<std::size_t>(t->second.second)];
        name = &it.name;
        end.terminal = -2 - t->second.second;
        const DefTerminal* dt = el.def != nullptr ? definition_terminal(*el.def, it) : nullptr;
        if (dt != nullptr) {
            end.terminal = dt - el.def->terminals.data();
            if (!given(*name)) {
                name = &dt->name;
            }
        }
    }
    const Element& el = elements_[static_cast<std::size_t>(end.element)];
    end.report = el.report();
    // The element's own label comes first; the conductor's copy is used only when the element has
    // none.
    end.label = el.label.empty() ? &r.label : &el.label;
    // Name order: the instance terminal's name, then the definition's, then the conductor's own
    // copy, else empty.
    if (name == nullptr || !given(*name)) {
        name = given(r.name) ? &r.name : &kEmpty;
    }
    end.name = name;
    return end;
}

// Builds the lookups by uuid and by (folio, id), keeping the first element or terminal on
// duplicates, then finds both ends of every conductor once; text_index_ starts at -1 for each end,
// as none has its text yet.
void Project::Resolve() {
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        Element& e = elements_[i];
        const auto d = defs_.find(e.type);
        e.def = d != defs_.end() ? &d->second : nullptr;
        if (!e.uuid.empty()) {
            by_uuid_.emplace(e.uuid, static_cast<int>(i));
        }
        for (std::size_t t = 0; t < e.terminals.size(); ++t) {
            if (e.terminals[t].id >= 0) {
                by_id_.emplace(std::make_pair(e.folio, e.terminals[t].id),
                               std::make_pair(static_cast<int>(i), static_cast<int>(t)));
            }
        }
    }
    found_.reserve(conductors_.size() * 2);
    for (const Conductor& c : conductors_) {
        found_.push_back(Find(c, 0));
        found_.push_back(Find(c, 1));
    }
    text_index_.assign(found_.size(), -1);
}

// Makes an end's text only when a row first needs it. Ends share a text when they point at the
// very same label and name strings, which is what many conductors on one terminal do.
const EndText* Project::TextOf(std::size_t conductor, int side) {
    const std::size_t k = conductor * 2 + static_cast<std::size_t>(side);
    if (text_index_[k] < 0) {
        const End& e = found_[k];
        // Ends with the same label and name share their text.
        int& shared = shared_text_.try_emplace({e.label, e.name}, -1).first->second;
        if (shared < 0) {
            // Counts the text plus its two parts: label "K1" and name "13" give text "K1:13", and
            // 2 * (2 + 2) + 1 = 9 bytes.
            text_bytes_ += 2 * static_cast<long long>(e.label->size() + e.name->size()) + 1;
            if (text_bytes_ > kMaxSheetTextBytes) {
                // text_index_ stays -1 here; parse_qet sees TooMuchText after Build and refuses
                // the whole project.
                return &none_;  // the project is refused; nothing more is made
            }
            EndText t;
            t.label = *e.label;
            t.name = *e.name;
            t.text = !t.label.empty() && !t.name.empty() ? t.label + ":" + t.name
                     : !t.label.empty()                  ? t.label
                                                         : t.name;
            shared = static_cast<int>(texts_.size());
            texts_.push_back(std::move(t));
        }
        text_index_[k] = shared;
    }
    return &texts_[static_cast<std::size_t>(text_index_[k])];
}

// Wraps the number's shown form, cut to 64 bytes, in Chinese quotation marks for the notes.
std::string quoted(const std::string& num) {
    return "“" + shown(num) + "”";
}

// Turns conductors into rows. Reports are first joined into junctions; then each conductor is
// sorted by its ends: both real gives rows at once, one real end beside a report waits on its
// junction, and the rest give notes. Finally each junction with exactly two real ends, all its
// reports linked, becomes one wire.
void Project::Build() {
    const std::size_t n = conductors_.size();

    // Reports: joined by their links either way, and by conductors between two of them.
    parent_.resize(elements_.size());
    std::iota(parent_.begin(), parent_.end(), 0);
    std::vector<char> linked(elements_.size(), 0);
    // A link counts only to another element that exists and is itself a report; links to oneself
    // are ignored.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (!elements_[i].report()) {
            continue;
        }
        for (const std::string& uuid : elements_[i].links) {
            const auto other = by_uuid_.find(uuid);
            if (other == by_uuid_.end() || other->second == static_cast<int>(i) ||
                !elements_[static_cast<std::size_t>(other->second)].report()) {
                continue;
            }
            linked[i] = 1;
            linked[static_cast<std::size_t>(other->second)] = 1;
            Join(static_cast<int>(i), other->second);
        }
    }
    // A conductor between two reports carries the wire on, so their junctions merge.
    for (std::size_t c = 0; c < n; ++c) {
        const End& a = found_[c * 2];
        const End& b = found_[c * 2 + 1];
        if (a.report && b.report) {
            Join(a.element, b.element);
        }
    }
    // Per junction: whether every report in it is linked, and the real ends of its conductors.
    struct Junction {
        bool all_linked = true;
        std::vector<std::pair<std::size_t, int>> ends;  // conductor, side of the real end
        std::vector<std::string> labels;
    };
    std::map<int, Junction> junctions;
    // Every report adds to its junction; a single report without a link makes all_linked false for
    // the whole junction, and at most four labels are kept for the note.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].report()) {
            Junction& j = junctions[Root(static_cast<int>(i))];
            j.all_linked = j.all_linked && linked[i] != 0;
            if (!elements_[i].label.empty() && j.labels.size() < 4) {
                j.labels.push_back(elements_[i].label);
            }
        }
    }

    auto folio_text = [](int f) { return "第" + std::to_string(f) + "页"; };
    // Conductors between two real terminals, by the pair of terminals.
    std::vector<std::tuple<long long, long long, std::size_t>> between;
    // Unique per (element, terminal) while element indices stay below 4,000,000: element 7 on
    // terminal 2 gives 8,000,007.
    auto end_key = [&](const End& e) { return e.terminal * 4'000'000LL + e.element; };
    for (std::size_t c = 0; c < n; ++c) {
        const Conductor& con = conductors_[c];
        const End& a = found_[c * 2];
        const End& b = found_[c * 2 + 1];
        if (a.real() && b.real()) {
            // An unnumbered conductor between real terminals makes no row, though unnumbered ones
            // that reach a report still go to its junction, where they can complete a numbered
            // wire.
            if (!con.numbered()) {
                continue;
            }
            const EndText* ta = TextOf(c, 0);
            const EndText* tb = TextOf(c, 1);
            end_rows.push_back({&con.num, ta, tb, con.folio});
            end_rows.push_back({&con.num, tb, ta, con.folio});
            wire_rows.push_back({&con.num, ta, tb, con.folio, 0});
            const long long ka = end_key(a), kb = end_key(b);
            between.emplace_back(std::min(ka, kb), std::max(ka, kb), c);
        } else if (a.report && b.real()) {
            junctions[Root(a.element)].ends.emplace_back(c, 1);
        } else if (b.report && a.real()) {
            junctions[Root(b.element)].ends.emplace_back(c, 0);
        } else if (a.real() || b.real()) {
            // The other end names a terminal the project does not have.
            if (con.numbered()) {
                const int side = a.real() ? 0 : 1;
                const EndText* t = TextOf(c, side);
                end_rows.push_back({&con.num, t, nullptr, con.folio});
                wire_rows.push_back(
                    {&con.num, side == 0 ? t : &none_, side == 0 ? &none_ : t, con.folio, 0});
                Note(folio_text(con.folio) + "线号" + quoted(con.num) +
                     "的导线有一端在文件中找不到，没有对端");
            }
        } else if (con.numbered()) {
            Note(folio_text(con.folio) + "线号" + quoted(con.num) +
                 "的导线两端都不是实际端子（跨页端子或找不到），未导入");
        }
    }
    // Sorted by the pair of keys, so conductors between the same two terminals, in either
    // direction, sit together; each keeps its rows and the group gets one note.
    std::sort(between.begin(), between.end());
    for (std::size_t i = 0; i < between.size();) {
        std::size_t j = i + 1;
        while (j < between.size() && std::get<0>(between[j]) == std::get<0>(between[i]) &&
               std::get<1>(between[j]) == std::get<1>(between[i])) {
            ++j;
        }
        if (j - i > 1) {
            const Conductor& first = conductors_[std::get<2>(between[i])];
            Note(folio_text(first.folio) + "线号" + quoted(first.num) + "：" +
                 std::to_string(j - i) + "根导线连在同样的两个端子之间，各占一行");
        }
        i = j;
    }
    for (auto& [root, j] : junctions) {
        if (j.ends.empty()) {
            continue;
        }
        // Sorted by conductor, so the first of a pair is the one read first.
        std::sort(j.ends.begin(), j.ends.end());
        if (j.all_linked && j.ends.size() == 2) {
            const auto [c1, s1] = j.ends[0];
            const auto [c2, s2] = j.ends[1];
            const Conductor& first = conductors_[c1];
            const Conductor& second = conductors_[c2];
            const bool first_numbered = first.numbered();
            if (!first_numbered && !second.numbered()) {
                continue;
            }
            // The number comes from the first numbered conductor of the two; each end row keeps
            // its own conductor's folio.
            const std::string* num = first_numbered ? &first.num : &second.num;
            const EndText* t1 = TextOf(c1, s1);
            const EndText* t2 = TextOf(c2, s2);
            end_rows.push_back({num, t1, t2, first.folio});
            end_rows.push_back({num, t2, t1, second.folio});
            // The numbered conductor's own direction, its report side taken by the far end.
            const int own_side = first_numbered ? s1 : s2;
            const EndText* own = first_numbered ? t1 : t2;
            const EndText* far = first_numbered ? t2 : t1;
            // A wire across folios shows both pages, lower first; one on a single folio has folio2
            // 0. Conductor on folio 2 paired with one on folio 3 gives "2, 3".
            const int f1 = std::min(first.folio, second.folio);
            const int f2 = std::max(first.folio, second.folio);
            wire_rows.push_back(
                {num, own_side == 0 ? own : far, own_side == 0 ? far : own, f1, f2 == f1 ? 0 : f2});
            continue;
        }
        // Otherwise no single far end exists: each numbered conductor gets rows with its far end
        // empty, and one note lists the junction's labels and distinct numbers.
        std::vector<std::string> numbers;
        for (const auto& [c, side] : j.ends) {
            const Conductor& con = conductors_[c];
            if (!con.numbered()) {
                continue;
            }
            const EndText* t = TextOf(c, side);
            end_rows.push_back({&con.num, t, nullptr, con.folio});
            wire_rows.push_back(
                {&con.num, side == 0 ? t : &none_, side == 0 ? &none_ : t, con.folio, 0});
            if (std::find(numbers.begin(), numbers.end(), con.num) == numbers.end()) {
                numbers.push_back(con.num);
            }
        }
        if (numbers.empty()) {
            continue;
        }
        std::string names;
        for (const std::string& label : j.labels) {
            names += (names.empty() ? "" : "、") + shown(label);
        }
        std::string nums;
        for (const std::string& num : numbers) {
            nums += (nums.empty() ? "" : "、") + quoted(num);
        }
        // The reason: an unlinked report, or the count of real ends, which here is 1 or 3 and up,
        // since 2 with all linked was handled above.
        std::string why = !j.all_linked ? "有跨页端子未与其他跨页端子关联"
                                        : "连着" + std::to_string(j.ends.size()) + "个实际端子";
        Note("跨页端子" + (names.empty() ? std::string() : "（" + names + "）") + "处的线号" +
             nums + why + "，没有唯一对端，各端对端留空");
    }
    // Pushed directly, past the cap Note keeps.
    if (more_notes_ > 0) {
        notes.push_back("另有" + std::to_string(more_notes_) + "条说明未列出");
    }
}

// Three-way by first folio, then second; a row on one folio (second 0) sorts before a two-folio
// row with the same first page.
int compare_pages(int a1, int a2, int b1, int b2) {
    if (a1 != b1) {
        return a1 < b1 ? -1 : 1;
    }
    return a2 == b2 ? 0 : a2 < b2 ? -1 : 1;
}

// "2" for one folio, "2, 3" for two.
std::string page_text(int f1, int f2) {
    return f2 == 0 ? std::to_string(f1) : std::to_string(f1) + ", " + std::to_string(f2);
}

// Returns a reference, which is why a missing far end yields the lasting kEmpty rather than a
// temporary.
const std::string& far_of(const EndText* t, std::string EndText::*field) {
    return t == nullptr ? kEmpty : t->*field;
}

// Natural order of the key cells, then cell by cell by code point.
bool end_row_less(const Project::EndRow& a, const Project::EndRow& b) {
    if (const int c = text::natural_compare(*a.num, *b.num); c != 0) {
        return c < 0;
    }
    if (const int c = text::natural_compare(a.self->text, b.self->text); c != 0) {
        return c < 0;
    }
    const std::string& af = far_of(a.far, &EndText::text);
    const std::string& bf = far_of(b.far, &EndText::text);
    if (const int c = text::natural_compare(af, bf); c != 0) {
        return c < 0;
    }
    if (a.folio != b.folio) {
        return a.folio < b.folio;
    }
    const std::string* x[] = {a.num,
                              &a.self->text,
                              &af,
                              &a.self->label,
                              &a.self->name,
                              &far_of(a.far, &EndText::label),
                              &far_of(a.far, &EndText::name)};
    const std::string* y[] = {b.num,
                              &b.self->text,
                              &bf,
                              &b.self->label,
                              &b.self->name,
                              &far_of(b.far, &EndText::label),
                              &far_of(b.far, &EndText::name)};
    for (std::size_t i = 0; i < std::size(x); ++i) {
        if (const int c = x[i]->compare(*y[i]); c != 0) {
            return c < 0;
        }
    }
    return false;
}

// Same scheme as end_row_less over number, start and end, with pages compared by compare_pages.
bool wire_row_less(const Project::WireRow& a, const Project::WireRow& b) {
    if (const int c = text::natural_compare(*a.num, *b.num); c != 0) {
        return c < 0;
    }
    if (const int c = text::natural_compare(a.from->text, b.from->text); c != 0) {
        return c < 0;
    }
    if (const int c = text::natural_compare(a.to->text, b.to->text); c != 0) {
        return c < 0;
    }
    if (const int c = compare_pages(a.folio1, a.folio2, b.folio1, b.folio2); c != 0) {
        return c < 0;
    }
    const std::string* x[] = {a.num, &a.from->text, &a.to->text};
    const std::string* y[] = {b.num, &b.from->text, &b.to->text};
    for (std::size_t i = 0; i < std::size(x); ++i) {
        if (const int c = x[i]->compare(*y[i]); c != 0) {
            return c < 0;
        }
    }
    return false;
}

// An empty text leaves the cell empty rather than an empty String cell.
SheetCell text_cell(const std::string& s) {
    SheetCell c;
    if (!s.empty()) {
        c.type = CellType::String;
        c.text = capped(s);
    }
    return c;
}

// The rows in order, below a header; as many as a sheet keeps.
template <typename Row, typename Less, typename Cells>
Parsed fill(std::vector<Row>& rows, Less less, const std::vector<const char*>& header,
            Cells cells) {
    // Row 0 is the header and data rows start at 1, so kMaxSheetRow - 1 rows fit; only those are
    // sorted, and filling stops as soon as the builder passes its caps.
    SheetBuilder b;
    SheetRow head;
    for (const char* h : header) {
        head.push_back(text_cell(h));
    }
    b.put_row(0, head);
    const std::size_t room = static_cast<std::size_t>(kMaxSheetRow - 1);
    const std::size_t kept = std::min(rows.size(), room);
    // Only the rows kept need their order; a project with more says so.
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end(),
                      less);
    for (std::size_t i = 0; i < kept && b.ok(); ++i) {
        b.put_row(static_cast<long long>(i) + 1, cells(rows[i]));
    }
    if (!b.ok()) {
        return b.failure();
    }
    // Rows cut for room mark the sheet as having more rows, not as a failure.
    if (rows.size() > kept) {
        b.mark_more_rows();
    }
    Parsed p;
    // The name is left empty here; parse_qet sets it from the chosen sheet.
    p.sheet = b.take({});
    return p;
}

}  // namespace

// A file without any folio is refused as plain XML before any work; the text cap is checked only
// after Build, because TextOf counts the text as rows are made.
Parsed parse_qet(Bytes bytes, int sheet) {
    Project project;
    if (Parsed p = project.Read(bytes); p.error != SheetError::None) {
        return p;
    }
    if (!project.HasFolios()) {
        return failed(SheetError::NotSpreadsheet, "XML文件");
    }
    project.Resolve();
    project.Build();
    if (project.TooMuchText()) {
        return failed(SheetError::TooComplex,
                      "导线两端的文字超过" + std::to_string(kMaxSheetTextBytes >> 20) + "MB");
    }
    Parsed p;
    // Two sheets, 线端 first and also the active one, so -1 reads the end rows.
    if (!choose_sheet(p, {"线端", "导线"}, 0, sheet)) {
        return p;
    }
    Parsed filled;
    // Both row lists are built whatever sheet is wanted; only the chosen one is sorted and filled.
    if (p.sheet_index == 0) {
        filled =
            fill(project.end_rows, end_row_less,
                 {"线号", "本端", "对端", "本端元件", "本端端子", "对端元件", "对端端子", "页"},
                 [](const Project::EndRow& r) {
                     return SheetRow{text_cell(*r.num),
                                     text_cell(r.self->text),
                                     text_cell(far_of(r.far, &EndText::text)),
                                     text_cell(r.self->label),
                                     text_cell(r.self->name),
                                     text_cell(far_of(r.far, &EndText::label)),
                                     text_cell(far_of(r.far, &EndText::name)),
                                     text_cell(std::to_string(r.folio))};
                 });
    } else {
        filled = fill(project.wire_rows, wire_row_less, {"线号", "起点", "终点", "页"},
                      [](const Project::WireRow& r) {
                          return SheetRow{text_cell(*r.num), text_cell(r.from->text),
                                          text_cell(r.to->text),
                                          text_cell(page_text(r.folio1, r.folio2))};
                      });
    }
    if (filled.error != SheetError::None) {
        return filled;
    }
    p.sheet = std::move(filled.sheet);
    // The notes go with either sheet, since they describe the whole project.
    p.sheet.name = p.sheet_names[static_cast<std::size_t>(p.sheet_index)];
    p.notes = std::move(project.notes);
    return p;
}

}  // namespace qvprt::files::sheet
