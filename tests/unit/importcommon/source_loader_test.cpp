/*
 * Runs the importers' text passes and file loaders on small inputs and compares the text left, the
 * messages printed and the error switch. The table tests apply one pass to a heap copy of the
 * input through run(), which captures the console and reads errSw back from a fresh RunState. The
 * Loader tests work a level higher: list() registers files, a load function reads them, and
 * output() returns what was printed since the last look. The last test chains both passes over a
 * SourceText to check line numbers. Wherever a test chains both passes, comments are removed
 * before references are replaced, and the xsd or dtd rules select the behaviour that differs.
 */
#include "source_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "captured_console.h"
#include "console/console.h"
#include "params_file.h"
#include "run_state.h"
#include "temp_folder.h"
#include "text_utils.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

using common::LoadStatus;
using common::RunState;

// Loader::list puts this folder before relative names and Loader::output turns it back into "D",
// so the expected messages do not depend on where the test data lies.
const std::string kData = std::string(MR_TEST_DATA) + "/importcommon";

// A copy of `text` in a heap block of exactly its length plus the
// terminator, so ASan reports any read past the end.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
  auto buf = std::make_unique<char[]>(text.size() + 1);
  // The extra byte is the terminator that c_str() guarantees; without it the passes would have no
  // end to stop at.
  std::memcpy(buf.get(), text.c_str(), text.size() + 1);
  return buf;
}

// The text is taken from a char pointer, so it holds the buffer only up to its first zero byte,
// even when a pass wrote that zero into the middle.
struct Result {
  std::string text;
  std::string output;
  int errSw;
};

// The step edits the buffer in place, so the result is read from the same block afterwards. Each
// call has its own console and RunState, so no error switch or output carries over between cases.
// The two-parameter pointer type selects the overload without line starts; a default argument
// would not convert to it.
Result run(const common::ImporterRules& form, void (*step)(RunState&, char*), const std::string& input) {
  console::CapturedConsole cap;
  RunState rs(cap.console(), form);
  auto buf = exactCopy(input);
  step(rs, buf.get());
  return {buf.get(), cap.text(), rs.errSw};
}

// One row of a preprocessing table: the input and the three results run() must give for it. The
// note names the failing row through SCOPED_TRACE.
struct Case {
  const char* note;
  std::string input;
  std::string text;
  std::string output;
  int errSw;
};

// The search for the closing mark starts behind the four characters of "<!--". So in "<!-->x-->y"
// the first "-->" overlaps the opening and is passed over, the second one closes the comment, and
// "y" is left. In "<!---->x" the closing mark follows the opening directly and counts.
TEST(Preprocessing, RemoveComments) {
  const Case cases[] = {
      {"comment in running text", "a<!-- x -->b", "ab", "", 0},
      {"comment at the start", "<!-- x --><a/>", "<a/>", "", 0},
      {"blank and tag after a comment stay", "<!-- x --> <a/>", " <a/>", "", 0},
      {"first --> ends it (no nesting)", "<!-- <!-- x --> y -->z", " y -->z", "", 0},
      {"inside an attribute value", "<a b='1<!--c-->2'/>", "<a b='12'/>", "", 0},
      {"empty comment", "<!---->x", "x", "", 0},
      {"--> searched after the opening", "<!-->x-->y", "y", "", 0},
      {"never closed cuts the text", "ab<!-- x --", "ab",
       "***** Error - missing ending delimiter on comment\n", 1},
      {"no comment", "<a>-- -></a>", "<a>-- -></a>", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const Result r = run(xsd::importerRules(), common::removeComments, c.input);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errSw, c.errSw);
  }
}

// Kept: with errSw already set nothing is copied, so the text is cut at its start.
TEST(Preprocessing, RemoveCommentsWithErrorSetCutsAtStart) {
  console::CapturedConsole cap;
  RunState rs(cap.console(), xsd::importerRules());
  // Set before the pass, as an earlier failed step would leave it.
  rs.errSw = 1;
  auto buf = exactCopy("abc");
  common::removeComments(rs, buf.get());
  EXPECT_STREQ(buf.get(), "");
}

// A known name is matched by its beginning, and reading resumes after the length of the standard
// reference. "&APOSTROPHE;" matches APOS, gives one apostrophe and skips the six characters of
// "&apos;", which leaves "ROPHE;". Numbers keep their low 8 bits: 321 is 256 + 65, so "&#321;"
// gives "A". An unknown name is only reported and errSw stays 0, while a missing semicolon sets it
// to 1; in both cases the text stays as it was.
TEST(Preprocessing, ReplaceParamsXsd) {
  const Case cases[] = {
      {"amp in any case", "a &amp; b &AMP; c &Amp; d", "a & b & c & d", "", 0},
      {"lt and gt", "&lt;x&gt;", "<x>", "", 0},
      {"apos and quot", "&apos;&quot;", "'\"", "", 0},
      {"character references", "&#65;&#x42;&#X43;", "ABC", "", 0},
      {"one hex digit", "&#x4;", "\x04", "", 0},
      {"decimal keeps the low 8 bits", "&#321;x", "Ax", "", 0},
      {"replacement is not examined again", "&amp;lt;", "&lt;", "", 0},
      // Kept: a longer name that begins with a known one is replaced, and reading
      // goes on after the standard reference's length.
      {"longer name beginning with APOS", "&APOSTROPHE;", "'ROPHE;", "", 0},
      {"longer name beginning with AMP", "&ampxy;", "&y;", "", 0},
      {"APO alone is unknown", "&apo;", "&apo;", "Unrecognized parameter substitution APO\n", 0},
      {"unknown name stays", "&nbsp;x", "&nbsp;x", "Unrecognized parameter substitution NBSP\n", 0},
      {"empty name", "&;", "&;", "Unrecognized parameter substitution \n", 0},
      {"lone ampersand", "a & b", "a & b", "Escape character without termination found  b\n", 1},
      {"; as 16th character is found", "&abcdefghijklmno;", "&abcdefghijklmno;",
       "Unrecognized parameter substitution ABCDEFGHIJKLMNO\n", 0},
      {"; as 17th character is not", "&abcdefghijklmnop;", "&abcdefghijklmnop;",
       "Escape character without termination found abcdefghijklmnop\n", 1},
      {"zero character ends the text", "a&#0;b", std::string("a"), "", 0},
      {"&#; gives zero too", "a&#;b", std::string("a"), "", 0},
      {"control characters fold into one blank", "<a>\r\n\t<b>\n", "<a> <b> ", "", 0},
      {"bytes above 127 are copied", "\xE9\x7F", "\xE9\x7F", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const Result r = run(xsd::importerRules(), common::replaceParams, c.input);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errSw, c.errSw);
  }
}

// The dtd rules differ in two ways: control characters are not folded, and the semicolon is looked
// for one character less far. With 14 letters it is the 15th character after the ampersand and is
// found; with 15 letters it is not, although the xsd rules still accept that input.
TEST(Preprocessing, ReplaceParamsDtd) {
  const Case cases[] = {
      {"control characters are copied", "<a>\r\n\t<b>", "<a>\r\n\t<b>", "", 0},
      {"references", "&lt;&#x41;&amp;", "<A&", "", 0},
      {"; as 15th character is found", "&abcdefghijklmn;", "&abcdefghijklmn;",
       "Unrecognized parameter substitution ABCDEFGHIJKLMN\n", 0},
      {"; as 16th character is not", "&abcdefghijklmno;", "&abcdefghijklmno;",
       "Escape character without termination found abcdefghijklmno\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const Result r = run(dtd::importerRules(), common::replaceParams, c.input);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errSw, c.errSw);
  }
}

// The lengths can be followed by hand. The input has 8 characters of comment, 4 of "&lt;" and 2
// line feeds, which makes 14. Removing the comment leaves 6, and replacing the reference and
// folding the line feeds into one blank leaves 2.
TEST(Preprocessing, TraceLines) {
  console::CapturedConsole cap;
  RunState rs(cap.console(), xsd::importerRules());
  rs.parms.trace = true;
  auto buf = exactCopy("<!--c-->&lt;\n\n");
  common::removeComments(rs, buf.get());
  common::replaceParams(rs, buf.get());
  char expected[200];
  // The trace prints the buffer's address, which changes from run to run, so the expected text has
  // to be built here. Both passes work in place, hence the same address in both pairs of lines.
  const unsigned a = common::addr32(buf.get());
  std::snprintf(expected, sizeof expected,
                "==> removeComments buffer=0x%x length=14\n<== removeComments length=6\n"
                "==> replaceParams buffer=0x%x length=6\n<== replaceParams length=2\n",
                a, a);
  EXPECT_EQ(cap.text(), expected);

  // The dtdload form has no trace lines.
  console::CapturedConsole quiet;
  // The trace switch is on here as well, so the silence comes from the dtd rules and not from the
  // parameter.
  RunState dtd(quiet.console(), dtd::importerRules());
  dtd.parms.trace = true;
  common::replaceParams(dtd, buf.get());
  EXPECT_EQ(quiet.text(), "");
}

TEST(TagHelpers, FindTagsAndCommentEnds) {
  // The three numbers are offsets from the start of the text. Where nothing is found, the expected
  // offset is the text's length, so a helper stops on the terminator and does not return null.
  struct Pos {
    const char* note;
    const char* text;
    int toTag;
    int toTagEnd;
    int commentEnd;
  };
  // skipToTag passes over whole comments, but skipToTagEnd stops at the first ">" even inside one.
  // In "<!-- c --><x>" the tag starts at 10, while the first ">" is the comment's own at 9. The
  // comment end is the first hyphen of "-->", here 7. A tag inside an unclosed comment is not
  // found, so the search runs to the end at 10.
  const Pos cases[] = {
      {"tag after text", "ab<x>", 2, 4, 5},
      {"comment before the tag", "<!-- c --><x>", 10, 9, 7},
      {"two comments", "<!--a--> <!--b--><x>", 17, 7, 5},
      {"unclosed comment reaches the end", "<!-- a <x>", 10, 9, 10},
      {"no tag", "abc", 3, 3, 3},
      {"empty", "", 0, 0, 0},
  };
  for (const Pos& c : cases) {
    SCOPED_TRACE(c.note);
    auto buf = exactCopy(c.text);
    char* p = buf.get();
    EXPECT_EQ(common::skipToTag(p) - p, c.toTag);
    EXPECT_EQ(common::skipToTagEnd(p) - p, c.toTagEnd);
    EXPECT_EQ(common::findCommentEnd(p) - p, c.commentEnd);
    // The const pointer selects the other overload, which must give the same offset.
    const char* cp = p;
    EXPECT_EQ(common::skipToTag(cp) - cp, c.toTag);
  }
}

// Every prefix of each construct, in a block sized exactly to it: nothing
// may read past the terminator (ASan), and each stops with its result.
TEST(TagHelpers, EveryPrefixStopsAtTheEnd) {
  for (const std::string sample : {"<!-- x -->", "&amp;", "<a b='1'>x</a>"}) {
    // Both ends are included: n = 0 tests the empty text and n = size() the complete construct.
    for (std::size_t n = 0; n <= sample.size(); ++n) {
      const std::string prefix = sample.substr(0, n);
      SCOPED_TRACE(prefix);
      for (const common::ImporterRules& form : {xsd::importerRules(), dtd::importerRules()}) {
        // The results are dropped on purpose. For these calls it matters only that they end and
        // that ASan sees no access outside the block.
        run(form, common::replaceParams, prefix);
        run(form, common::removeComments, prefix);
      }
      auto buf = exactCopy(prefix);
      // Each helper gets the unedited prefix, since run() works on copies of its own. An offset of
      // n is the terminator itself, the furthest position allowed.
      EXPECT_LE(common::skipToTag(buf.get()) - buf.get(), static_cast<long>(n));
      EXPECT_LE(common::skipToTagEnd(buf.get()) - buf.get(), static_cast<long>(n));
      EXPECT_LE(common::findCommentEnd(buf.get()) - buf.get(), static_cast<long>(n));
      EXPECT_LE(common::skipBlanks(buf.get()) - buf.get(), static_cast<long>(n));
      EXPECT_LE(common::skipToBlank(buf.get()) - buf.get(), static_cast<long>(n));
    }
  }
  // The results at the interesting lengths.
  EXPECT_EQ(run(xsd::importerRules(), common::removeComments, "<!-- x --").errSw, 1);
  // Three characters do not make an opening, so the text stays; compare the line above, where a
  // complete opening without an end is an error.
  EXPECT_EQ(run(xsd::importerRules(), common::removeComments, "<!-").text, "<!-");
  EXPECT_EQ(run(xsd::importerRules(), common::replaceParams, "&amp").output,
            "Escape character without termination found amp\n");
  EXPECT_EQ(run(xsd::importerRules(), common::replaceParams, "&").output,
            "Escape character without termination found \n");
}

// Loading goes through the parameters reader's list, as in a run.
struct Loader : testing::Test {
  testsupport::TempFolder tmp;
  console::CapturedConsole cap;
  // Members are constructed in the order of declaration, and this one takes its console from cap,
  // so it has to stay below it.
  RunState rs{cap.console(), xsd::importerRules()};

  // Registers the files and then skips the output so far, so a test sees only what loading prints.
  // A name starting with "/" is used as it is. The ASSERT leaves only this function on failure,
  // not the test that called it.
  void list(std::initializer_list<std::string> files) {
    for (const std::string& f : files) common::addFileToList(rs, (f[0] == '/' ? f : kData + "/" + f).c_str());
    ASSERT_EQ(rs.errSw, 0);
    seen_ = cap.text().size();
  }
  // What was printed since the last look, with the fixture folder as "D".
  std::string output() {
    std::string s = cap.text().substr(seen_);
    // Advanced before the replacement below shortens s, because seen_ counts characters of the raw
    // captured text.
    seen_ += s.size();
    for (std::size_t at; (at = s.find(kData)) != std::string::npos;) s.replace(at, kData.size(), "D");
    return s;
  }

 private:
  std::size_t seen_ = 0;
};

TEST_F(Loader, SchemaFilesLoadedAndPreprocessedEach) {
  list({"one_tag.xsd", "comments_and_refs.xsd"});
  char* main = nullptr;
  EXPECT_EQ(common::loadSchemaFiles(rs, &main), LoadStatus::Ok);
  EXPECT_EQ(output(),
            "\n14 bytes read from data file D/one_tag.xsd\nprocessing and resolving entities\n"
            "\n67 bytes read from data file D/comments_and_refs.xsd\nprocessing and resolving entities\n");
  // With several files the main text is that of the last one listed, and the pointer goes straight
  // into that file's own buffer, so it is valid only as long as rs.files keeps it.
  ASSERT_EQ(main, rs.files[1].text.data());
  EXPECT_STREQ(main, " <xsd:schema a=\"<&A\"> <x/> </xsd:schema> ");
  EXPECT_STREQ(rs.files[0].text.data(), "<xsd:schema/> ");
  // The capacity comes from the size of the file, 67 bytes, plus the zero tail. Preprocessing
  // shortens the text but not the block.
  EXPECT_EQ(rs.files[1].text.capacity(), 67u + common::kTailZeroBytes);
  EXPECT_EQ(rs.errSw, 0);
}

TEST_F(Loader, UnclosedCommentStopsLoading) {
  list({"unterminated_comment.xsd", "one_tag.xsd"});
  char* main = nullptr;
  // The status stays Ok although preprocessing failed; the failure shows in errSw alone, so a
  // caller has to look at both. The second file is not loaded any more.
  EXPECT_EQ(common::loadSchemaFiles(rs, &main), LoadStatus::Ok);
  EXPECT_EQ(output(),
            "\n32 bytes read from data file D/unterminated_comment.xsd\nprocessing and resolving entities\n"
            "***** Error - missing ending delimiter on comment\n");
  EXPECT_STREQ(main, "");
  EXPECT_TRUE(rs.files[1].text.empty());
  EXPECT_EQ(rs.errSw, 1);
}

TEST_F(Loader, AllocationFailureStopsWithNoText) {
  list({"one_tag.xsd", "comments_and_refs.xsd"});
  // Lets one buffer be allocated and makes the next fail: the first file loads, the second does
  // not, and main keeps its null.
  rs.buffersUntilFailure = 1;
  char* main = nullptr;
  EXPECT_EQ(common::loadSchemaFiles(rs, &main), LoadStatus::Ok);
  EXPECT_EQ(main, nullptr);
  EXPECT_EQ(rs.errSw, 1);
  EXPECT_EQ(output(),
            "\n14 bytes read from data file D/one_tag.xsd\nprocessing and resolving entities\n"
            "Unable to allocate storage for file buffer for file D/comments_and_refs.xsd\n");
}

TEST_F(Loader, FileGoneSinceTheParametersFile) {
  const std::string path = tmp.file("loader_gone.xsd");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("<a/>", f);
  std::fclose(f);
  list({path});
  // Removed only after list(), so that the open inside loadSchemaFiles is the one that fails.
  std::remove(path.c_str());
  char* main = nullptr;
  EXPECT_EQ(common::loadSchemaFiles(rs, &main), LoadStatus::CannotOpen);
  EXPECT_EQ(output(), "Unable to open input file " + path + "\n");
}

TEST_F(Loader, FileThatGrewIsReadToItsRecordedSize) {
  const std::string path = tmp.file("loader_grew.xsd");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("<a/>", f);
  std::fclose(f);
  list({path});
  // Replaces the 4 bytes present at list() by 1000. The load reads the 4 recorded then, which
  // gives "xxxx", and the zero tail behind them must stay untouched.
  f = std::fopen(path.c_str(), "wb");
  std::fputs(std::string(1000, 'x').c_str(), f);
  std::fclose(f);
  char* main = nullptr;
  EXPECT_EQ(common::loadSchemaFiles(rs, &main), LoadStatus::Ok);
  EXPECT_STREQ(main, "xxxx");
  EXPECT_TRUE(rs.files[0].text.tailIsZero());
}

TEST_F(Loader, DtdFilesShareOneBuffer) {
  // The fixture builds rs with the xsd rules, so each DTD test changes them before it lists its
  // files.
  rs.rules = dtd::importerRules();
  list({"one_element.dtd", "second_element.dtd"});
  common::SourceText buffer;
  char* text = nullptr;
  EXPECT_EQ(common::loadDtdFiles(rs, buffer, &text), LoadStatus::Ok);
  EXPECT_EQ(output(),
            "\n23 bytes read from data file D/one_element.dtd\n"
            "\n19 bytes read from data file D/second_element.dtd\n");
  EXPECT_STREQ(text, "<!ELEMENT a (#PCDATA)>\n<!ELEMENT b EMPTY>\n");
  // One block holds both files, 23 + 19 bytes, followed by a single tail. The second text starts
  // right behind the first with nothing put between them.
  EXPECT_EQ(buffer.capacity(), 23u + 19u + common::kDtdTailZeroBytes);
}

TEST_F(Loader, DtdShrunkFileLeavesNoGap) {
  rs.rules = dtd::importerRules();
  const std::string path = tmp.file("loader_shrunk.dtd");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("<!ELEMENT long EMPTY>", f);
  std::fclose(f);
  list({path, "second_element.dtd"});
  // The file had 21 bytes when it was listed and has 8 when it is read. The second file must
  // follow at offset 8; placed at 21, it would leave zeros between them and the text would end
  // after the first. The comment survives because loadDtdFiles only joins the files.
  f = std::fopen(path.c_str(), "wb");
  std::fputs("<!-- -->", f);
  std::fclose(f);
  common::SourceText buffer;
  char* text = nullptr;
  EXPECT_EQ(common::loadDtdFiles(rs, buffer, &text), LoadStatus::Ok);
  EXPECT_STREQ(text, "<!-- --><!ELEMENT b EMPTY>\n");
}

TEST_F(Loader, DtdErrors) {
  rs.rules = dtd::importerRules();
  list({"one_element.dtd"});
  common::SourceText buffer;
  char* text = nullptr;
  // Zero makes the very first allocation fail, and the DTD loader needs just one for all files.
  rs.buffersUntilFailure = 0;
  EXPECT_EQ(common::loadDtdFiles(rs, buffer, &text), LoadStatus::Ok);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(rs.errSw, 1);
  EXPECT_EQ(output(), "Unable to allocate storage for file buffer\n");

  // The path is changed in the list itself, so the second load meets a file that cannot be opened.
  // The test does not clear errSw in between.
  rs.files[0].path = kData + "/none.dtd";
  EXPECT_EQ(common::loadDtdFiles(rs, buffer, &text), LoadStatus::CannotOpen);
  EXPECT_EQ(output(), "Unable to open input file D/none.dtd\n");
}

}  // namespace

namespace {

// Each "@" of the input marks a byte whose line is asked for; the marks
// survive both passes, which move the noted lines along.
TEST(Preprocessing, LinesSurviveCommentsReferencesAndFolding) {
  struct LineCase {
    const char* note;
    std::string input;
    std::vector<int> lines;  // of each "@", in order
  };
  const LineCase cases[] = {
      {"plain lines", "@a\nb@\n\n@", {1, 2, 4}},
      {"a comment over three lines", "a<!-- x\ny\nz -->@\n@", {3, 4}},
      {"a comment cut at the end of the text keeps the line before", "@\n<!-- x\n", {1}},
      {"references and folded control characters", "&lt;&#10;@\n\t\r\n@&amp;\n@", {1, 3, 4}},
      {"a blank line at the start", "\n\n@", {3}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole cap;
    RunState rs(cap.console(), xsd::importerRules());
    common::SourceText text;
    ASSERT_TRUE(text.allocate(c.input.size(), 32));
    // No terminator is copied; the passes and the loop below rely on the zeros that allocate
    // leaves behind the text.
    std::memcpy(text.data(), c.input.data(), c.input.size());
    // Has to come before the passes, which take out line feeds that the line numbers depend on.
    // Each pass then gets the noted starts and moves them with the text.
    text.noteLines();
    common::removeComments(rs, text.data(), &text.lineStarts());
    common::replaceParams(rs, text.data(), &text.lineStarts());
    std::vector<int> found;
    for (const char* p = text.data(); *p != '\0'; ++p) {
      if (*p == '@') found.push_back(text.lineOf(p));
    }
    EXPECT_EQ(found, c.lines);
  }
  common::SourceText none;
  // Without noted lines the answer is 0, which cannot be mistaken for a line because those count
  // from 1.
  EXPECT_EQ(none.lineOf("x"), 0);
}

}  // namespace
