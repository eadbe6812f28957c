// site/user_registry.h - reading ejudge's user registry (db/userlist.xml).
//
// The registry is <ejudge_data>/db/userlist.xml, one element per line:
//
//   <user id="12">
//     <login>team12</login>
//     <team_password method="plain">secret</team_password>
//     <contests> <contest id="7" status="ok" invisible="yes"/> </contests>
//     <cntsinfo contest_id="7">
//       <team_password method="plain">other</team_password>
//     </cntsinfo>
//   </user>
//
// This module only reads it. A team password is taken only when it is stored in
// plain form; nothing here prints a password or a login. Ids are compared as whole
// decimal numbers ("12" is user 12; "12x" and "012345678901" are nobody).
// Uses the scanner's process-wide line record: single-threaded.
#pragma once

// userlist_entry::flags bits.
enum {
    ul_registered = 0x1, // the registration in the contest has status "ok"
    ul_invisible = 0x2   // the registration is marked invisible="yes"
};

// One user of a requested list. Every text is a tracked block (core/tracked_mem.h)
// or null.
struct userlist_entry {
    int id;           // ejudge user id
    int flags;        // ul_ bits
    char *login;      // the login
    char *name;       // set by the caller
    char *password;   // team password for the contest; "" when empty or not in plain form
    char *screenname; // set by the caller
};

// Finds the team password of user `user_id` in contest `contest_id`: one inside the
// user's <cntsinfo contest_id="..."> of that contest ends the search; one directly in
// the user's block is taken until then; none is taken from other contests' cntsinfo
// or after the first cntsinfo block of the user has closed.
// Returns 1 with the password in dst (at most size - 1 characters and a terminator;
// "" for an empty one);
// -1 when the password found is stored by another method than "plain" (dst is then
// ""); 0 when none was found, the registry cannot be opened, dst is null or size is
// not positive (dst untouched).
int qor_get_team_password(int user_id, int contest_id, char *dst, int size);

// A new list of `count` entries, one per id in ids, filled from the registry for
// contest `contest_id`: login, flags of the registration in that contest, team
// password (as qor_get_team_password finds it, except that the whole file is read
// and a later password replaces an earlier one). Only the first entry of an id that
// is listed twice is filled; ids missing from the file keep null texts and flags 0.
// A null ids gives entries of id 0, as create_userlist_entries does.
// Returns the list (the caller owns it and releases its texts and itself with
// qor_free); null when count is negative, memory runs out or the registry cannot
// be opened (nothing is then kept).
userlist_entry *qor_read_userlist_data(const int *ids, int count, int contest_id);

// A new list of `count` entries (ids copied from ids, or 0 when ids is null; flags
// 0; texts null). A count of 0 gives a valid list without entries.
// Returns null when count is negative or memory runs out.
userlist_entry *create_userlist_entries(int count, const int *ids);

// Each sets one text of entry e to a new tracked copy of text (null text counts as
// ""). qor_ul_addname and qor_ul_addlogin leave a text they replace to its owner
// (or to qor_exit); qor_ul_addpassword and qor_ul_addscreenname release it first.
// Return 1 when set; 0 when e is null or memory runs out (the field is then null).
int qor_ul_addname(userlist_entry *e, const char *text);
int qor_ul_addlogin(userlist_entry *e, const char *text);
int qor_ul_addpassword(userlist_entry *e, const char *text);
int qor_ul_addscreenname(userlist_entry *e, const char *text);

// Checks a relative path taken from a request.
// Returns -1 when it is null, begins with '/' or holds two dots in a row anywhere
// ("a..b" too); 0 otherwise (the empty path included).
int no_hack_path(const char *path);

// A new tracked copy of the value text of the scanner's current line record (the
// text of a kind-4 line), which the caller releases with qor_free.
// Returns null when the value text is empty or memory runs out.
char *load_tag_value();
