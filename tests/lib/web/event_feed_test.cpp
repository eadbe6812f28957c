// Tests of the event feed: the notification lines, where a token resumes, what a
// change sends, and the order of a contest's objects.
#include "web/event_feed.h"

#include "web/contest_api.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Lets unique_ptr release a contest through free_contest instead of delete, also when an ASSERT
// leaves the test early.
struct contest_deleter {
    void operator()(contest *c) const
    {
        free_contest(c);
    }
};

// The two states differ where it matters in end_of_updates: null keeps the feed going, a value
// ends it. "s" and "e" merely stand where times would be.
const char running_state[] = R"({"started":"s","frozen":null,"ended":null,"thawed":null,)"
                             R"("finalized":null,"end_of_updates":null})";
const char final_state[] = R"({"started":"s","frozen":null,"ended":"e","thawed":null,)"
                           R"("finalized":"e","end_of_updates":"e"})";

// A small feed: the contest, two teams, the state, a submission and its judgement.
std::vector<feed_object> small_feed()
{
    // Tests refer to these objects by index: team 2 is at 2, the state at 3 and the judgement at
    // 5. Adding or moving an object here means adapting them, along with the tokens that end in
    // -6.
    return {
        {"contest", "", R"({"id":"5","name":"C"})"},
        {"teams", "1", R"({"id":"1","name":"Ann"})"},
        {"teams", "2", R"({"id":"2","name":"Bob"})"},
        {"state", "", running_state},
        {"submissions", "0", R"({"id":"0","team_id":"1"})"},
        {"judgements", "0", R"({"id":"0","judgement_type_id":"WA"})"},
    };
}

// One JSON value is parsed per line, and a malformed line throws, which fails the test. Empty text
// gives no lines, the way a feed with nothing to send is seen.
std::vector<nlohmann::json> lines_of(const std::string &text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(EventFeed, LinesAreTheNotificationFormat)
{
    struct row {
        feed_object object;
        const char *line;
    };
    // An empty id and empty data both become null; null data is how a deletion is told. The id is
    // escaped as a JSON string, while data is already JSON and goes in as an object, not as a
    // quoted string.
    const row rows[] = {
        {{"contest", "", R"({"id":"5"})"},
         R"({"type":"contest","id":null,"data":{"id":"5"},"token":"t"})"
         "\n"},
        {{"teams", "17", R"({"id":"17"})"},
         R"({"type":"teams","id":"17","data":{"id":"17"},"token":"t"})"
         "\n"},
        {{"judgements", "3", ""},
         R"({"type":"judgements","id":"3","data":null,"token":"t"})"
         "\n"},
        {{"teams", "a\"b", "{}"},
         R"({"type":"teams","id":"a\"b","data":{},"token":"t"})"
         "\n"},
    };
    for (const row &r : rows)
        EXPECT_EQ(event_feed_line(r.object, "t"), r.line) << r.object.type;
}

TEST(EventFeed, TokensResumeAfterTheirPositionOfTheSameObjects)
{
    const std::vector<feed_object> objects = small_feed();
    const std::string digest = event_feed_digest(objects);
    ASSERT_EQ(digest.size(), 16u);
    struct row {
        std::string token; // "" for none
        // Tells an absent token, passed as nullptr, from one that is present but unusable.
        bool given;
        size_t first; // index of the first object sent
    };
    // A token is the digest of the object list, a dash and the number of objects already seen, so
    // -4 resumes at index 4. The number must be in plain form: -04, -4x and a bare dash are
    // refused, and a refused token means the full feed, never an error.
    const row rows[] = {
        {"", false, 0},
        {digest + "-0", true, 0},
        {digest + "-1", true, 1},
        {digest + "-4", true, 4},
        {digest + "-6", true, 6}, // everything seen: nothing to send
        {digest + "-7", true, 0}, // past the objects: from the beginning
        {digest + "-04", true, 0},
        {digest + "-", true, 0},
        {digest + "-4x", true, 0},
        {digest, true, 0},
        {"0000000000000000-4", true, 0}, // a token of other objects
        {"garbage", true, 0},
    };
    for (const row &r : rows) {
        event_feed feed;
        const auto lines = lines_of(feed.begin(objects, r.given ? r.token.c_str() : nullptr));
        // An ASSERT, because the loop below pairs each line with an object and would index past
        // the list if there were too many lines.
        ASSERT_EQ(lines.size(), objects.size() - r.first) << r.token;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]["type"], objects[r.first + i].type) << r.token;
            // Each line's token counts the object it carries as seen: resuming at -4, the first
            // line sent has token -5.
            EXPECT_EQ(lines[i]["token"], digest + "-" + std::to_string(r.first + i + 1));
        }
        // The feed's own position is the end of the list, wherever the client resumed.
        EXPECT_EQ(feed.token(), digest + "-6");
    }
}

TEST(EventFeed, DigestFollowsEveryPartOfEveryObject)
{
    const std::string digest = event_feed_digest(small_feed());
    std::vector<feed_object> changed = small_feed();
    changed[5].data = R"({"id":"0","judgement_type_id":"AC"})";
    EXPECT_NE(event_feed_digest(changed), digest);
    changed = small_feed();
    changed[1].id = "3";
    EXPECT_NE(event_feed_digest(changed), digest);
    changed = small_feed();
    // Order counts too, since a token is a position in this very order.
    std::swap(changed[1], changed[2]);
    EXPECT_NE(event_feed_digest(changed), digest);
    // the parts are kept apart: moving a byte from the id to the data changes it
    changed = small_feed();
    // Both versions join to the same bytes, 1{"id":"1","name":"Ann"}, so a digest over the plain
    // concatenation could not tell them apart.
    changed[1].id = "1{";
    changed[1].data = R"("id":"1","name":"Ann"})";
    EXPECT_NE(event_feed_digest(changed), digest);
    EXPECT_EQ(event_feed_digest(small_feed()), digest);
}

TEST(EventFeed, UpdateSendsDeletionsFirstThenWhatChangedInFeedOrder)
{
    event_feed feed;
    // begin sets what the next update is compared with; its output is of no interest here.
    feed.begin(small_feed(), nullptr);
    EXPECT_EQ(feed.update(small_feed()), "") << "nothing changed, nothing sent";

    std::vector<feed_object> next = small_feed();
    next.erase(next.begin() + 2);                                        // team 2 went away
    // Erasing team 2 moved the judgement from index 5 to 4. Submission 0 moved as well, yet no
    // line is expected for it: objects are matched by type and id, not by position.
    next[4].data = R"({"id":"0","judgement_type_id":"AC"})";             // rejudged
    next.push_back({"submissions", "1", R"({"id":"1","team_id":"1"})"}); // a new run
    const std::string digest = event_feed_digest(next);
    const auto lines = lines_of(feed.update(next));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["type"], "teams");
    EXPECT_EQ(lines[0]["id"], "2");
    EXPECT_TRUE(lines[0]["data"].is_null());
    // The deleted team has no position in the new list, so its token is -0, and a client that
    // resumes from it gets the whole new list.
    EXPECT_EQ(lines[0]["token"], digest + "-0");
    EXPECT_EQ(lines[1]["type"], "judgements");
    EXPECT_EQ(lines[1]["data"]["judgement_type_id"], "AC");
    // The token gives the position in the new list, where the judgement is the fifth of six
    // objects, not the number of lines sent.
    EXPECT_EQ(lines[1]["token"], digest + "-5");
    EXPECT_EQ(lines[2]["type"], "submissions");
    EXPECT_EQ(lines[2]["id"], "1");
    EXPECT_EQ(lines[2]["token"], digest + "-6");
    EXPECT_FALSE(feed.ended());

    // a client that resumes after the rejudging gets the objects after it
    event_feed again;
    const auto rest = lines_of(again.begin(next, (digest + "-5").c_str()));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]["id"], "1");
}

TEST(EventFeed, EndsOnceTheStateEndsTheUpdates)
{
    event_feed feed;
    feed.begin(small_feed(), nullptr);
    EXPECT_FALSE(feed.ended());
    std::vector<feed_object> next = small_feed();
    // The state is taken out at index 3 and put back last with its final value. The submission and
    // the judgement shift by one but are unchanged, so a single line is sent.
    next.erase(next.begin() + 3);
    next.push_back({"state", "", final_state});
    const auto lines = lines_of(feed.update(next));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0]["data"]["end_of_updates"].is_null());
    EXPECT_TRUE(feed.ended());

    // Only an object of type "state" can end the feed, and data that is empty or not JSON must
    // read as "not ended" rather than throw.
    const struct {
        feed_object object;
        bool ends;
    } rows[] = {
        {{"state", "", final_state}, true},
        {{"state", "", running_state}, false},
        {{"state", "", ""}, false},
        {{"state", "", "not json"}, false},
        {{"contest", "", final_state}, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(event_feed_ends(r.object), r.ends) << r.object.data;
}

TEST(EventFeed, ContestObjectsComeInFeedOrderAndTheFinalStateLast)
{
    std::unique_ptr<contest, contest_deleter> c(new_contest());
    c->contest_type = CONTEST_ICPC;
    contest_clock k{};
    // -1 marks a time that is not known. Zero would not do, being a valid time itself.
    k.start = -1;
    k.end = -1;
    k.final_at = -1;
    k.freeze.begins = -1;
    k.freeze.lifts = -1;
    std::vector<feed_object> objects;
    ASSERT_EQ(event_feed_objects(c.get(), &k, nullptr, &objects), 0);
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects.front().type, "contest");
    EXPECT_EQ(objects.front().id, "");
    EXPECT_EQ(objects[1].type, "judgement-types");
    EXPECT_EQ(objects.back().type, "state");
    EXPECT_EQ(objects.back().id, "");
    EXPECT_FALSE(event_feed_ends(objects.back()));

    // every object is the endpoint's object, on one line
    std::vector<contest_api_object> types;
    ASSERT_EQ(contest_api_objects(c.get(), &k, nullptr, "judgement-types", &types), 0);
    std::string body;
    ASSERT_EQ(contest_api_answer(c.get(), &k, "judgement-types", nullptr, &body), 0);
    const nlohmann::json all = nlohmann::json::parse(body);
    ASSERT_EQ(types.size(), all.size());
    for (size_t i = 0; i < types.size(); ++i) {
        // The endpoint's array and the object list must agree in order as well as in content,
        // since they are compared index by index.
        EXPECT_EQ(types[i].id, all[i]["id"]);
        EXPECT_EQ(nlohmann::json::parse(types[i].text), all[i]);
        // A newline inside an object would break the feed, where each line is one notification.
        EXPECT_EQ(types[i].text.find('\n'), std::string::npos);
        // The judgement types follow directly after the single contest object, hence the offset of
        // one.
        EXPECT_EQ(objects[1 + i].data, types[i].text);
    }
    EXPECT_EQ(contest_api_objects(c.get(), &k, nullptr, "no-such-endpoint", &types), 404);
    // types still held the judgement types from the call above, so an unknown endpoint must also
    // clear the list it is given.
    EXPECT_TRUE(types.empty());

    // The same contest, now with a clock that ran 18000 s and has final results. Only the clock
    // changes, and that alone must turn the last object into one that ends the feed.
    k.start = 1700000000;
    k.started = 1;
    k.end = k.final_at = 1700018000;
    k.over = k.final_results = 1;
    ASSERT_EQ(event_feed_objects(c.get(), &k, nullptr, &objects), 0);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back().type, "state");
    EXPECT_TRUE(event_feed_ends(objects.back()));
    EXPECT_EQ(objects[0].type, "contest");
    EXPECT_EQ(objects[1].type, "judgement-types");
}

} // namespace
