/*
 * Tests the string rules for export and import entries, and the tree and panel handlers that edit
 * them. Export entries are stored as four ':'-separated fields (entry text, object, flags),
 * imports as two. Fields are split off the front at each ':', and whatever is missing is left to
 * the last field. The flags field is a byte decoded into a PL index, a type index and four boxes.
 * Click handlers add numbered nodes plus placeholder strings, and panel handlers act only when the
 * selected node is an entry node of their kind.
 */
#include <gtest/gtest.h>

#include "entry_panels_fixture.h"
#include "formats/export_panel.h"
#include "project/import_panel.h"
#include "project/export_panel.h"
#include "project/entries.h"

namespace vornel {
namespace {

// ---- The string rules ----

TEST(EntryStrings, SplittingRule) {
  struct Case {
    const char* text;
    const char* head;
    const char* rest;
    const char* keptHead;
  };
  // Head is what precedes the first ':', rest is what follows it, and kept head is the head with
  // its ':'. Without any ':' the whole text is rest, so "abc" gives "", "abc", "".
  for (const Case c : {Case{"a:b:c", "a", "b:c", "a:"},
                       {"abc", "", "abc", ""},
                       {":", "", "", ":"},
                       {"", "", "", ""}}) {
    EXPECT_EQ(EntryHead(c.text), c.head) << c.text;
    EXPECT_EQ(EntryRest(c.text), c.rest) << c.text;
    EXPECT_EQ(EntryKeptHead(c.text), c.keptHead) << c.text;
  }
}

TEST(EntryStrings, ExportAndImportFields) {
  EXPECT_EQ(SplitExportEntry(":::"), (ExportEntryFields{"", "", "", ""}));
  EXPECT_EQ(SplitExportEntry("main:10:2:17"), (ExportEntryFields{"main", "10", "2", "17"}));
  // Each field is the head of what is left, so the fourth field takes everything after the third
  // ':', colons included.
  EXPECT_EQ(SplitExportEntry("a:b:c:d:e"), (ExportEntryFields{"a", "b", "c", "d:e"}));
  // Missing ':' leave the text to the last field, as the rule takes it apart.
  EXPECT_EQ(SplitExportEntry("main:10"), (ExportEntryFields{"main", "", "", "10"}));
  EXPECT_EQ(SplitExportEntry("abc"), (ExportEntryFields{"", "", "", "abc"}));

  // Imports split once: the head is the process name and the rest is the entry name.
  EXPECT_EQ(SplitImportEntry(":"), (ImportEntryFields{"", ""}));
  EXPECT_EQ(SplitImportEntry("x:y:z"), (ImportEntryFields{"x", "y:z"}));
  EXPECT_EQ(SplitImportEntry("abc"), (ImportEntryFields{"", "abc"}));
}

TEST(EntryStrings, FlagsByte) {
  struct Case {
    const char* field;
    EntryFlags flags;
  };
  const Case cases[] = {
      // Not a number: the flags the process file gets, PL 3 and three permissions.
      {"", {3, 3, {true, true, true, false}}},
      {"junk", {3, 3, {true, true, true, false}}},
      {"300", {0, 3, {false, true, false, false}}},  // only the low 8 bits: 44
      {"-1", {3, 3, {true, true, true, true}}},
      {"127", {3, 3, {true, true, true, false}}},
      {"$96", {2, 1, {true, false, false, true}}},
  };
  // Going by these cases, bits 0–1 hold the PL index, bits 2–3 the type index and bits 4–7 the
  // four boxes in order. For example, "$96" is 150, binary 1001 01 10, which gives PL 2, type 1
  // and boxes true, false, false, true.
  for (const Case& c : cases) EXPECT_EQ(EntryFlagsOf(c.field), c.flags) << c.field;

  // Decoding and re-encoding every byte gives it back, so the three parts cover all eight bits
  // without overlap.
  for (int v = 0; v < 256; ++v) {
    const EntryFlags f = DecodeEntryFlags(v);
    ASSERT_EQ(EncodeEntryFlags(f.plIndex, f.typeIndex, f.boxes), v);
  }
}

TEST(EntryStrings, EditsBuildFromTheStoredForm) {
  struct Case {
    std::string built;
    const char* expected;
  };
  // Edits splice into the stored string by its kept heads instead of rebuilding four fields.
  // ExportWithObject keeps the first two kept heads, then writes the object, ':' and what followed
  // the third ':'. "abc" has no kept heads, so it gets only "1:" in front, and "main" with flags 3
  // becomes just "3".
  const Case cases[] = {
      {ExportWithObject(":::", 2), "::2:"},
      {ExportWithObject("main:10:0:17", 3), "main:10:3:17"},
      {ExportWithObject("abc", 1), "1:abc"},
      {ExportWithEntryText(":::", "main:10"), "main:10::"},
      {ExportWithEntryText(":::", "main:"), "main:::"},
      // A second ':' starts the object field; the old fields end up as flags.
      {ExportWithEntryText("n:o:1:5", "a:b:c"), "a:b:c:1:5"},
      {ExportWithFlags(":::", 0), ":::0"},
      {ExportWithFlags("main:10:1:300", 44), "main:10:1:44"},
      {ExportWithFlags("main", 3), "3"},
      {ImportWithProcessName("x:y", "a:b"), "a:b:y"},
      {ImportWithProcessName("abc", ""), ":abc"},
      {ImportWithEntryName("x:y", "z:w"), "x:z:w"},
      {ImportWithEntryName("abc", "abc"), "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(EntryStrings, EntryIndexOfNodeText) {
  struct Case {
    const char* text;
    int index;
  };
  // A plain number, or a word followed by spaces and one number, gives that number ('$' marks hex,
  // so "$A" is 10). A missing, negative, non-numeric or second number gives -1.
  for (const Case c : {Case{"Export 0", 0},
                       {"Import 12", 12},
                       {"Export  3", 3},
                       {"Export $A", 10},
                       {"7", 7},
                       {"Export", -1},
                       {"Export x", -1},
                       {"Export 1 2", -1},
                       {"Export ", -1},
                       {"Export -1", -1}}) {
    EXPECT_EQ(EntryIndexOf(c.text), c.index) << c.text;
  }
}

// ---- Adding entries ----

struct ExpandRecorder : TreeObserver {
  // Only expansion requests are recorded, as the node's text and whether its descendants were
  // asked for too.
  std::vector<std::pair<std::string, bool>> expanded;
  void BeginInsert(TreeNode*, int) override {}
  void EndInsert() override {}
  void BeginRemove(TreeNode*, int) override {}
  void EndRemove() override {}
  void BeginReset() override {}
  void EndReset() override {}
  void TextChanged(TreeNode*) override {}
  void SelectionChanged(TreeNode*) override {}
  void ExpandRequested(TreeNode* node, bool withDescendants) override {
    expanded.emplace_back(node->Text(), withDescendants);
  }
};

// Returns the texts of a category's children in order; this is how the tests see placeholders such
// as "empty".
std::vector<std::string> ChildTexts(const ProjectTree& tree, NodeKind categoryKind) {
  const TreeNode* category = tree.NodeAt(tree.FindCategory(categoryKind));
  std::vector<std::string> texts;
  for (int i = 0; i < category->ChildCount(); ++i) texts.push_back(category->Child(i)->Text());
  return texts;
}

TEST(AddEntries, NodesListsPlaceholdersAndExpansion) {
  TempDir dir;
  Workspace ws;
  ExpandRecorder recorder;
  ws.Tree().SetObserver(&recorder);
  ws.CreateProject(dir.Path("demo"), false);

  // The first click creates both the node and a ":::" placeholder string. The untouched import
  // category still shows its "empty" child.
  AddExportClick(ws);
  EXPECT_EQ(ChildTexts(ws.Tree(), nkExports), (std::vector<std::string>{"Export 0"}));
  EXPECT_EQ(ws.ExportList(), (std::vector<std::string>{":::"}));
  EXPECT_EQ(ChildTexts(ws.Tree(), nkImports), (std::vector<std::string>{"empty"}));
  // The root is expanded alone and the category with its descendants, and nothing gets selected.
  EXPECT_EQ(recorder.expanded,
            (std::vector<std::pair<std::string, bool>>{{"demo", false}, {"Exported procedures", true}}));
  EXPECT_EQ(ws.Tree().Selected(), nullptr);

  AddExportClick(ws);
  AddImportClick(ws);
  AddImportClick(ws);
  EXPECT_EQ(ChildTexts(ws.Tree(), nkExports), (std::vector<std::string>{"Export 0", "Export 1"}));
  EXPECT_EQ(ChildTexts(ws.Tree(), nkImports), (std::vector<std::string>{"Import 0", "Import 1"}));
  // The last node in tree order is the second import node.
  const TreeNode* import1 = ws.Tree().NodeAt(ws.Tree().Count() - 1);
  EXPECT_EQ(import1->Kind(), nkImport);
  EXPECT_EQ(import1->Tag(), -1);
  EXPECT_EQ(ws.ExportList(), (std::vector<std::string>{":::", ":::"}));
  EXPECT_EQ(ws.ImportList(), (std::vector<std::string>{":", ":"}));
  EXPECT_EQ(recorder.expanded.back(), (std::pair<std::string, bool>{"Imported procedures", true}));
  // ws is declared before recorder and so outlives it; detaching leaves the tree no pointer to the
  // destroyed recorder.
  ws.Tree().SetObserver(nullptr);
}

TEST(AddEntries, WithoutAProjectNothingHappens) {
  Workspace ws;
  // Without a project, the click handlers add neither nodes nor strings.
  AddExportClick(ws);
  AddImportClick(ws);
  EXPECT_EQ(ws.Tree().Count(), 0);
  EXPECT_TRUE(ws.ExportList().empty());
  EXPECT_TRUE(ws.ImportList().empty());
}

// ---- The panels ----

TEST_F(EntryPanels, HandlersActOnlyOnAValidEntryOfTheirKind) {
  AddObjects({dir.Path("obj.BIN")});
  AddExports({"main:1:0:17"});
  AddImports({"x:y"});
  AddExportClick(ws);
  AddImportClick(ws);
  // Renaming changes only the node text; the lists keep the strings the fixture wrote.
  ws.Tree().SetText(Node("Export 1"), "Export 99");  // edited in place
  ws.Tree().SetText(Node("Import 1"), "Import x");
  const std::vector<std::string> exports = ws.ExportList();
  const std::vector<std::string> imports = ws.ImportList();

  struct Case {
    const char* what;
    TreeNode* node;
    bool exportPanel;  // the node is a valid export or import node
    bool importPanel;
  };
  const Case cases[] = {
      {"nothing selected", nullptr, false, false},
      {"root", Node("demo"), false, false},
      {"export category", Node("Exported procedures"), false, false},
      {"binary object", Node(dir.Path("obj.BIN")), false, false},
      // A node renamed in place stands for the entry at its place, whatever its text says.
      {"renamed to another number", Node("Export 99"), true, false},
      {"renamed without a number", Node("Import x"), false, true},
      {"export node", Node("Export 0"), true, false},
      {"import node", Node("Import 0"), false, true},
  };
  for (const Case& c : cases) {
    ws.Tree().Select(c.node);
    EXPECT_EQ(ShowExportEntry(ws).has_value(), c.exportPanel) << c.what;
    EXPECT_EQ(ShowImportEntry(ws).has_value(), c.importPanel) << c.what;

    (void)ExpObjBoxChange(ws, 0);
    ExpEntryBoxChange(ws, "a:b");
    EntryTypeBoxChange(ws, 1, 1, {true, true, true, true});
    EXPECT_EQ(ws.ExportList() != exports, c.exportPanel) << c.what;
    EXPECT_EQ(ws.ImportList(), imports) << c.what;
    // Restoring through the reference ExportList returns lets the next case start from the same
    // strings.
    ws.ExportList() = exports;

    // The import handlers are checked the same way, mirrored.
    ImpProcEditChange(ws, "p");
    ImpEntryEditChange(ws, "e");
    EXPECT_EQ(ws.ImportList() != imports, c.importPanel) << c.what;
    EXPECT_EQ(ws.ExportList(), exports) << c.what;
    ws.ImportList() = imports;
  }
}

}  // namespace
}  // namespace vornel
