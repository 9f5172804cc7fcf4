/*
 * Checks the help pages from two sides: how the program picks, shows and leaves them, and what the
 * shipped page files contain. The fixture points a scripted run at a temporary directory, so a
 * test decides which pages exist by writing them after start-up. Keys are queued first, then a
 * menu or ShowHelp is called, and the result is read from the screen kept when the keys ran out,
 * from the recorded screens, or from the number of keys left. The ShippedHelpPages tests start no
 * program and read the real files from the default data directories.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "console/KeyCodes.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

// A page whose first row names it, so that the order of pages can be seen.
std::string Page(const std::string& name) {
    // 2000 bytes are 25 rows of 80 characters with no line breaks, so the last row starts at
    // offset 24 * 80 = 1920.
    std::string page(2000, ' ');
    page.replace(0, name.size(), name);
    page.replace(24 * 80, 8, "last row");
    return page;
}

// Member order matters: run is built with Options(), which reads pages.path(), so pages has to be
// declared, and thus constructed, before it. On destruction the run goes first and the directory
// after it.
struct HelpFixture : testing::Test {
    TempDir pages;
    testing_support::ScriptedRun run{true, Options()};

    app::ProgramOptions Options() {
        app::ProgramOptions options;
        options.dataDirectories = {pages.path()};
        return options;
    }
    // Tests call this after SetUp has started the program, which works because a page file is
    // looked for when help is asked for, not at start-up.
    void AddPage(const std::string& topic) { pages.write("TABU" + topic + ".HLP", Page("Page " + topic)); }
    void SetUp() override { ASSERT_TRUE(run.program->StartUp()); }
    void TearDown() override { run.program->End(); }
    std::string FirstRow(const platform::ScreenSnapshot& screen) {
        std::string row = screen.rowText(0);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
        // an empty string.
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
};

// Negative contexts belong to menus, the others to Design/Edit. 11 and 99 both give "DE", the
// general topic for contexts without a page of their own.
TEST(HelpTopics, FollowTheContextTable) {
    EXPECT_EQ(shell::HelpTopic(-8), "GET");
    EXPECT_EQ(shell::HelpTopic(-9), "SAVE");
    EXPECT_EQ(shell::HelpTopic(5), "FOR");
    EXPECT_EQ(shell::HelpTopic(24), "VIE");
    EXPECT_EQ(shell::HelpTopic(30), "IR");
    EXPECT_EQ(shell::HelpTopic(11), "DE");
    EXPECT_EQ(shell::HelpTopic(99), "DE");
}

TEST_F(HelpFixture, F1OnTheGetMenuShowsTheGetPage) {
    AddPage("GET");
    // The keys end while the help page is up, so the kept screen shows the page, while the live
    // terminal, read further down, shows the menu after MenuSelect has returned.
    run.terminal->pushKeys(testing_support::Keys("\"3\" F1"));
    run.program->ScreenCatalogue().MenuSelect(shell::screen::GET_MENU, 0, true);
    const platform::ScreenSnapshot& shown = run.terminal->screenWhenKeysRanOut();
    EXPECT_EQ(FirstRow(shown), "Page GET");
    EXPECT_EQ(shown.cell(5, 5).attribute, console::ColourSetBytes(1)[console::attr::HELP]);
    EXPECT_EQ(shown.cell(24, 0).attribute, console::ColourSetBytes(1)[console::attr::HELP_LAST_ROW]);
    // Afterwards the menu is back as it was left, with what was typed before F1.
    EXPECT_NE(run.terminal->screenText().find("Get Menu"), std::string::npos);
    EXPECT_EQ(run.program->FormLayer().ReadFieldText(1, false), "3");
}

// What was typed on a form is still there when help is left: two heading lines on Print
// Options, a name on the Save Menu.
TEST_F(HelpFixture, AFormComesBackFromHelpWithWhatWasTyped) {
    AddPage("PR");
    AddPage("SAVE");
    // "5" Enter opens Print Options from the main menu, the two lines go into neighbouring rows of
    // the heading, and Esc closes the help page, not the form. The rows read afterwards are
    // therefore those of the form drawn again.
    run.terminal->pushKeys(testing_support::Keys("\"5\" Enter \"Budget 1987\" Down \"Second line\" F1 Esc"));
    run.program->MainMenuLoop();
    EXPECT_NE(run.Row(7).find("Budget 1987"), std::string::npos) << run.Row(7);
    EXPECT_NE(run.Row(8).find("Second line"), std::string::npos) << run.Row(8);

    // A second program over the same page directory. SetUp and TearDown look after run alone, so
    // this one needs its own StartUp and End.
    testing_support::ScriptedRun saving{true, Options()};
    ASSERT_TRUE(saving.program->StartUp());
    // Set by hand because no sheet was made in this run, and the Save Menu is to be reached as if
    // there were one.
    saving.program->Shell().SheetExists = true;
    saving.terminal->pushKeys(testing_support::Keys("\"3\" Enter \"1\" Tab \"plan.tab\" F1 F10"));
    saving.program->MainMenuLoop();
    EXPECT_NE(saving.Screen().text().find("plan.tab"), std::string::npos);
    saving.program->End();
}

TEST_F(HelpFixture, AMissingPageSaysSo) {
    // The "x" is typed while the message is up. The message is still there when the keys run out,
    // so an ordinary character does not dismiss it.
    run.terminal->pushKeys(testing_support::Keys("F1 \"x\""));
    run.program->ScreenCatalogue().MenuSelect(shell::screen::SAVE_MENU, 0, true);
    const std::string shown = run.terminal->screenWhenKeysRanOut().text();
    EXPECT_NE(shown.find("Cannot find Help file"), std::string::npos);
    EXPECT_NE(shown.find("Press \u25C4\u2500\u2518 to continue"), std::string::npos);
}

TEST_F(HelpFixture, F1LeavesAMissingPageForTheMenu) {
    // The first F1 asks for help and gets the message, the second leaves it, and the 7 then lands
    // in the selection field of the menu.
    run.terminal->pushKeys(testing_support::Keys("F1 F1 \"7\""));
    run.program->ScreenCatalogue().MenuSelect(shell::screen::SAVE_MENU, 0, true);
    const std::string shown = run.terminal->screenWhenKeysRanOut().text();
    EXPECT_NE(shown.find("Save Menu"), std::string::npos);
    EXPECT_NE(shown.find("Selection number: 7"), std::string::npos);
}

TEST_F(HelpFixture, TheFormulasScreenShowsFivePagesInOrder) {
    for (const char* topic : {"FOR", "KWD", "KWD2", "MOV", "MOV2"}) AddPage(topic);
    // Recording is switched on after SetUp, so start-up adds no screens to the list.
    run.terminal->recordEveryScreen(true);
    // Five keys for five pages: Enter, F1 and F10 all move on. The last one pressed is Enter, yet
    // ShowHelp returns F10, so callers see one code for a normal end.
    run.terminal->pushKeys(testing_support::Keys("Enter F1 F10 Enter Enter"));
    EXPECT_EQ(run.program->HelpPages().ShowHelp(2), key::F10);
    const auto& screens = run.terminal->recordedScreens();
    // Has to be an ASSERT, since the loop below indexes the five screens.
    ASSERT_EQ(screens.size(), 5u);
    const char* expected[] = {"Page FOR", "Page KWD", "Page KWD2", "Page MOV", "Page MOV2"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FirstRow(screens[std::size_t(i)]), expected[i]);
    EXPECT_EQ(run.terminal->keysLeft(), 0u);
}

TEST_F(HelpFixture, EscOnTheFirstPageEndsAtOnce) {
    for (const char* topic : {"FOR", "KWD", "KWD2", "MOV", "MOV2"}) AddPage(topic);
    run.terminal->pushKeys(testing_support::Keys("Esc Enter"));
    EXPECT_EQ(run.program->HelpPages().ShowHelp(2), key::ESC);
    // The Enter is still queued, so Esc skipped the other four pages and did not just turn to the
    // next one.
    EXPECT_EQ(run.terminal->keysLeft(), 1u);
}

TEST_F(HelpFixture, OtherDesignEditContextsShowThreePagesAndMenusOne) {
    for (const char* topic : {"DE", "MOV", "MOV2", "MM"}) AddPage(topic);
    // Pages are counted by the keys they use up: of four, context 11 takes three (DE, MOV, MOV2)
    // and leaves 1, then the menu context takes that one and leaves 0.
    run.terminal->pushKeys(testing_support::Keys("Enter Enter Enter Enter"));
    run.program->HelpPages().ShowHelp(11);
    EXPECT_EQ(run.terminal->keysLeft(), 1u);
    run.program->HelpPages().ShowHelp(-3);
    EXPECT_EQ(run.terminal->keysLeft(), 0u);
}

TEST_F(HelpFixture, AMissingPageEndsTheSequence) {
    AddPage("FMT");  // MOV and MOV2 missing
    // One Enter leaves FMT and one leaves the message for the missing MOV. The third stays queued
    // because MOV2 is no longer tried.
    run.terminal->pushKeys(testing_support::Keys("Enter Enter Enter"));
    run.program->HelpPages().ShowHelp(3);
    EXPECT_EQ(run.terminal->keysLeft(), 1u);
}

// The shipped page of a topic, "" when it cannot be found.
std::string ShippedPage(const std::string& topic) {
    // The first directory that has the file wins. The name is joined by plain concatenation, so
    // the directory strings must end in a separator.
    for (const std::string& directory : app::ProgramOptions::DefaultDataDirectories()) {
        // Binary mode keeps the byte count exact, which the checks for 2000 bytes depend on.
        std::ifstream page(directory + "TABU" + topic + ".HLP", std::ios::binary);
        if (page) return {std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
    }
    return {};
}

TEST(ShippedHelpPages, OnlyPagesThatHaveANextOneOfferIt) {
    // The menus show one page; every Design/Edit topic ends with the two pages on cursor movement.
    const std::set<std::string> last = {"MM", "PR", "GET", "SAVE", "RET", "OXU", "MOV2", "CHT"};
    for (const char* topic : {"MM", "PR",  "GET",  "SAVE", "RET", "OXU",  "FOR", "FMT",  "VIE", "END",
                              "IR", "TGT", "CALK", "QUIK", "MOV", "MOV2", "KWD", "KWD2", "DE",  "CHT"}) {
        const std::string page = ShippedPage(topic);
        // Stops before the substr below, which would throw for a page shorter than 1920 bytes.
        ASSERT_EQ(page.size(), 2000u) << topic;
        const bool offersNext = page.substr(24 * 80).find("next page") != std::string::npos;
        // Works in both directions: FOR, not in the set, must offer a next page, and MM, in the
        // set, must not. A new topic that closes a sequence has to be added to the set as well as
        // to the list.
        EXPECT_EQ(offersNext, last.count(topic) == 0) << topic;
    }
}

TEST(ShippedHelpPages, SayHowToReachWhatTheyDescribe) {
    const std::pair<const char*, const char*> said[] = {
        {"FOR", "press Left from a row"},
        {"FOR", "Up from a column heading"},
        {"CALK", "holding the value as it is now, with the cursor after it"},
        {"CALK", "Press F6"},
        {"DE", "typing 1000 over 1,200 gives 10,000"},
        {"DE", "Press F6 first"},
        // Every form says that typing writes over a field and how to blank it.
        {"PR", "press F6"},
        {"SAVE", "press F6"},
        {"GET", "press F6"},
        {"RET", "press F6"},
    };
    // The search runs over the raw bytes, where rows follow one another without breaks. A phrase
    // that is reflowed over two rows with padding between them is no longer found.
    for (const auto& [topic, text] : said) EXPECT_NE(ShippedPage(topic).find(text), std::string::npos) << topic;
}

TEST(ShippedHelpPages, EveryTopicHasAFullPage) {
    // Uses the directories that default options carry, so it also shows that an unconfigured
    // program can find its pages.
    app::ProgramOptions options;
    for (const char* topic : {"MM", "PR",  "GET",  "SAVE", "RET", "OXU",  "FOR", "FMT",  "VIE", "END",
                              "IR", "TGT", "CALK", "QUIK", "MOV", "MOV2", "KWD", "KWD2", "DE",  "CHT"}) {
        bool found = false;
        for (const std::string& directory : options.dataDirectories) {
            std::ifstream page(directory + "TABU" + topic + ".HLP", std::ios::binary);
            if (!page) continue;
            std::string bytes{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
            EXPECT_EQ(bytes.size(), 2000u) << topic;
            found = true;
            // Later directories are not looked at, so the size is checked for the copy found
            // first.
            break;
        }
        EXPECT_TRUE(found) << topic;
    }
}

}  // namespace
