/*
 * Turns the judged results of a class into files: a text table and a JUnit file for each
 * submission, then one CSV summary and one HTML page for them all. The page is built in memory
 * from three parts, a summary table, a matrix of behaviours against submissions, and the evidence
 * of what did not hold. Links join the parts, so the ids written in one must be counted the same
 * way in the others. tallyOf() supplies the figures of both the CSV and the page, which keeps them
 * in agreement. Text from the results is escaped for its format just before it is written.
 */
#include "check/report/ClassReport.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "check/checks/Failure.h"
#include "check/report/JUnit.h"
#include "check/report/Printable.h"
#include "check/report/TextReport.h"

namespace check {
namespace {

// The text that identifies a behaviour across submissions: results with the same group, role and
// behaviour share a row of the matrix. The index is that of a judgement, so behaviours must be at
// least as long as judgements.
std::string keyOf(const Result& r, std::size_t i) {
    return std::string(nameOf(r.check->group)) + " " + std::string(nameOf(r.check->role)) + " " +
           r.check->behaviours[i];
}

// Quotes a field only when a comma, a quote or a line feed would break the row, and doubles the
// quotes inside: a,"b" becomes "a,""b""". The test is made on the printable form, since that is
// what gets written.
std::string csvField(const std::string& text) {
    const std::string shown = printable(text, false);
    if (shown.find_first_of(",\"\n") == std::string::npos) {
        return shown;
    }
    std::string quoted = "\"";
    for (const char c : shown) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// Escapes double quotes but not single ones, so an attribute that holds this text must be written
// in double quotes.
std::string html(const std::string& text) {
    std::string out;
    for (const char c : printable(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A number with a set count of decimals: 0.66667 with 3 gives 0.667. snprintf cuts anything beyond
// 31 characters and never overruns the buffer.
std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing first pushes out what is still buffered, so the test below also sees a write that
    // fails only then, as on a full disk. A file that could not be opened is caught by the same
    // test.
    file.close();
    if (!file) {
        fail("cannot write " + path);
    }
}

// Every behaviour of the class, in the order first met, each a row of the page.
std::vector<std::string> behavioursOf(const std::vector<SubmissionResults>& submissions) {
    std::vector<std::string> keys;
    // The map only answers whether a key was met; it sorts its keys, so the order of meeting is
    // kept in the vector.
    std::map<std::string, bool> seen;
    for (const SubmissionResults& s : submissions) {
        for (const Result& r : s.results) {
            for (std::size_t i = 0; i < r.judgements.size(); ++i) {
                if (!seen[keyOf(r, i)]) {
                    seen[keyOf(r, i)] = true;
                    keys.push_back(keyOf(r, i));
                }
            }
        }
    }
    return keys;
}

// The classes h, f and n colour the matrix cells for held, failed and not judged, and
// evidence:target outlines the block a link has just led to. Renaming a class here means renaming
// it in the functions below.
constexpr const char* style = R"(body{font:15px/1.45 system-ui,sans-serif;margin:1.5rem;color:#1b1b1b;background:#fff}
h1{font-size:1.4rem}h2{font-size:1.15rem;margin-top:2rem}h3{font-size:1rem;margin:.2rem 0}
table{border-collapse:collapse;margin:.5rem 0}th,td{border:1px solid #c8c8c8;padding:.2rem .45rem;text-align:left}
thead th{background:#eef1f4;position:sticky;top:0}
.num{text-align:right;font-variant-numeric:tabular-nums}
.matrix td{text-align:center;min-width:1.3rem;padding:.1rem}
.matrix th.who{writing-mode:vertical-rl;transform:rotate(180deg);white-space:nowrap;font-weight:600;vertical-align:bottom}
.matrix th[scope=row]{font-weight:400;min-width:16rem;max-width:24rem;position:sticky;left:0;background:#fff;font-size:13px}
.h{background:#e3f4e6;color:#145a22}.f{background:#fbe2e0}.f a{color:#8c1409;font-weight:700;text-decoration:none;display:block}
.n{background:#f1f1f1;color:#555}
.evidence{border-left:4px solid #b3261e;padding:.3rem .8rem;margin:.6rem 0;background:#fdf6f5}
.evidence.unjudged{border-color:#8a8a8a;background:#f6f6f6}
.evidence:target{outline:3px solid #1a5fb4}
pre{white-space:pre-wrap;overflow-wrap:anywhere;font-size:13px;background:#fff;padding:.4rem;border:1px solid #ddd}
.scroll{overflow-x:auto;max-width:100%})";

// The id of the evidence of submission k's behaviour `at`.
std::string evidenceId(std::size_t k, std::size_t at) {
    // The dash keeps the two numbers apart: submission 1 at 12 gives e1-12, submission 11 at 2
    // gives e11-2.
    std::ostringstream id;
    id << 'e' << k << '-' << at;
    return id.str();
}

// Each name links to #s and the submission's index, the id evidence() gives that submission's
// section, so both must go through the submissions in the same order.
void summaryTable(std::ostringstream& page, const std::vector<SubmissionResults>& submissions) {
    page << "<table><thead><tr><th scope=col>submission</th><th scope=col>score</th><th scope=col>held</th>"
            "<th scope=col>failed</th><th scope=col>not judged</th><th scope=col>seconds</th>"
            "<th scope=col>first failing</th></tr></thead><tbody>\n";
    for (std::size_t k = 0; k < submissions.size(); ++k) {
        const SubmissionResults& s = submissions[k];
        const Tally t = tallyOf(s);
        page << "<tr><th scope=row><a href=\"#s" << k << "\">" << html(s.name) << "</a></th><td class=num>"
             << fixed(100 * t.score(), 0) << "%</td><td class=num>" << t.held << "</td><td class=num>" << t.failed
             << "</td><td class=num>" << t.unjudged << "</td><td class=num>" << fixed(t.seconds, 1) << "</td><td>"
             << html(t.firstFailing) << "</td></tr>\n";
    }
    page << "</tbody></table>\n";
}

void matrix(std::ostringstream& page, const std::vector<SubmissionResults>& submissions) {
    const std::vector<std::string> keys = behavioursOf(submissions);
    // One map for each submission, from a behaviour's key to its verdict and evidence id, filled
    // first so that the rows below can look cells up whatever order a submission's results are in.
    // A key met twice in one submission keeps its last verdict.
    std::vector<std::map<std::string, std::pair<Verdict, std::string>>> cells(submissions.size());
    for (std::size_t k = 0; k < submissions.size(); ++k) {
        // Runs on over all the results of the submission and does not restart with each: after a
        // first result of 3 judgements, the second one begins at 3. evidence() counts the same
        // way, or the links would lead to the wrong block.
        std::size_t at = 0;
        for (const Result& r : submissions[k].results) {
            for (std::size_t i = 0; i < r.judgements.size(); ++i, ++at) {
                cells[k][keyOf(r, i)] = {verdictOf(r.judgements[i]), evidenceId(k, at)};
            }
        }
    }
    page << "<div class=scroll><table class=matrix><thead><tr><th scope=col>behaviour</th>";
    for (const SubmissionResults& s : submissions) {
        page << "<th scope=col class=who>" << html(s.name) << "</th>";
    }
    page << "</tr></thead><tbody>\n";
    for (const std::string& key : keys) {
        page << "<tr><th scope=row>" << html(key) << "</th>";
        for (std::size_t k = 0; k < submissions.size(); ++k) {
            const auto found = cells[k].find(key);
            // The rows are the union over the class, so a submission may have no result for one,
            // for instance when it lacks a program.
            if (found == cells[k].end()) {
                page << "<td class=n title=\"not checked\">·</td>";
                continue;
            }
            const auto& [verdict, id] = found->second;
            const std::string who = html(submissions[k].name);
            // A held behaviour gets no link, because evidence() writes no block for it.
            if (verdict == Verdict::Holds) {
                page << "<td class=h><span aria-label=\"" << who << ": holds\">✓</span></td>";
            } else if (verdict == Verdict::Fails) {
                page << "<td class=f><a href=\"#" << id << "\" aria-label=\"" << who << ": fails, its evidence\">✗</a></td>";
            } else {
                page << "<td class=n><a href=\"#" << id << "\" aria-label=\"" << who << ": not judged, why\">–</a></td>";
            }
        }
        page << "</tr>\n";
    }
    page << "</tbody></table></div>\n";
}

// Writes a section for each submission, even one with nothing to explain, since the summary table
// links to it.
void evidence(std::ostringstream& page, const std::vector<SubmissionResults>& submissions) {
    for (std::size_t k = 0; k < submissions.size(); ++k) {
        const SubmissionResults& s = submissions[k];
        const Tally t = tallyOf(s);
        page << "<section id=\"s" << k << "\"><h2>" << html(s.name) << ": " << t.held << " held, " << t.failed
             << " failed, " << t.unjudged << " not judged</h2>\n";
        for (const std::string& m : s.missing) {
            page << "<p>" << html(m) << "</p>\n";
        }
        std::size_t at = 0;
        for (const Result& r : s.results) {
            for (std::size_t i = 0; i < r.judgements.size(); ++i, ++at) {
                const Judgement& o = r.judgements[i];
                const Verdict v = verdictOf(o);
                if (v == Verdict::Holds) {
                    // The loop still advances `at` here, so held behaviours use up a number and
                    // the ids stay those of matrix().
                    continue;
                }
                page << "<div class=\"evidence" << (v != Verdict::Fails ? " unjudged" : "") << "\" id=\"" << evidenceId(k, at)
                     << "\"><h3>" << html(s.name) << ": " << html(keyOf(r, i))
                     << (v != Verdict::Fails ? ": not judged" : ": fails")
                     << "</h3><p>" << html(o.evidence) << "</p>";
                if (!o.detail.empty() || !o.typed.empty()) {
                    page << "<pre>" << html(o.detail + o.typed) << "</pre>";
                }
                page << "</div>\n";
            }
        }
        page << "</section>\n";
    }
}

}  // namespace

// Adds up one submission's verdicts and seconds. Not judged and unresolved are counted together,
// so neither is taken for a failure.
Tally tallyOf(const SubmissionResults& s) {
    Tally t;
    for (const Result& r : s.results) {
        t.seconds += r.seconds;
        for (std::size_t i = 0; i < r.judgements.size(); ++i) {
            const Judgement& o = r.judgements[i];
            switch (verdictOf(o)) {
                case Verdict::Holds: ++t.held; break;
                case Verdict::Fails:
                    ++t.failed;
                    // A key always contains spaces, so the text is empty only until the first
                    // failure, which later ones then leave in place.
                    if (t.firstFailing.empty()) {
                        t.firstFailing = keyOf(r, i) + ": " + o.evidence;
                    }
                    break;
                case Verdict::NotJudged:
                case Verdict::Unresolved: ++t.unjudged; break;
            }
        }
    }
    return t;
}

std::string summaryCsv(const std::vector<SubmissionResults>& submissions) {
    std::string csv = "submission,held,failed,not judged,score,seconds,first failing\n";
    for (const SubmissionResults& s : submissions) {
        const Tally t = tallyOf(s);
        // A submission with no failure shows the first reason it lacks a program, if there is one;
        // otherwise a row without failures would not say why so little was judged.
        const std::string first = t.firstFailing.empty() && !s.missing.empty() ? s.missing.front() : t.firstFailing;
        // The score is a fraction here, 0.667 where the page shows 67%.
        csv += csvField(s.name) + "," + std::to_string(t.held) + "," + std::to_string(t.failed) + "," +
               std::to_string(t.unjudged) + "," + fixed(t.score(), 3) + "," + fixed(t.seconds, 1) + "," +
               csvField(first) + "\n";
    }
    return csv;
}

// The style is written into the page and the links stay within it, so index.html can be moved or
// sent alone.
std::string classPage(const std::vector<SubmissionResults>& submissions) {
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8>"
            "<meta name=viewport content=\"width=device-width,initial-scale=1\"><title>bst-check: "
         << submissions.size() << " submissions</title><style>" << style << "</style></head><body>\n<h1>bst-check: "
         << submissions.size() << " submissions</h1>\n<p>Score: the behaviours held over those judged. "
            "A cross opens the evidence of a failure; a dash, why a behaviour was not judged.</p>\n";
    summaryTable(page, submissions);
    page << "<h2 id=behaviours>Behaviours</h2>\n";
    matrix(page, submissions);
    page << "<h2 id=evidence>Evidence</h2>\n";
    evidence(page, submissions);
    page << "</body></html>\n";
    return page.str();
}

// The folder must exist already; checkAll() creates it before the checks run. File names come from
// the submissions' names, so two of the same name would overwrite each other. The first file that
// cannot be written ends the work, and those before it stay.
void writeClassReports(const std::string& folder, const std::vector<SubmissionResults>& submissions) {
    for (const SubmissionResults& s : submissions) {
        // The sum of the submission's own checks, not time elapsed: checks run side by side can
        // add up to more than the run took.
        double seconds = 0;
        for (const Result& r : s.results) {
            seconds += r.seconds;
        }
        std::ostringstream text, junit;
        // What is missing goes ahead of the table, so the reader knows the reason before meeting
        // the rows not judged.
        for (const std::string& m : s.missing) {
            text << s.name << ": " << m << "\n";
        }
        writeTable(text, s.results, seconds);
        writeJUnit(junit, s.results, seconds, s.name);
        writeFile(folder + "/" + s.name + ".txt", text.str());
        writeFile(folder + "/" + s.name + ".xml", junit.str());
    }
    writeFile(folder + "/summary.csv", summaryCsv(submissions));
    writeFile(folder + "/index.html", classPage(submissions));
}

}  // namespace check
