// site/site_config.h - the site configuration file of a web installation.
//
// One small XML file, one element per line, tells where ejudge keeps its contest
// configurations and data, the site's time-zone shift, the site-wide TSC
// parameters (contest/tsc_rules.h), the contest shown by default, the page
// stylesheet (css_path) and the contests the site serves with the scoring system
// of each. Only self-closing elements are read:
//
//   <ejudge path="/home/ejudge" contests="/home/judges" data="/home/ejudge/data"/>
//   <timezone shift="3"/>
//   <scoring type="tsc" tsc_waiting_time="1800" tsc_percentage="25" tsc_max_submits="3"/>
//   <default contest_id="12"/>
//   <css path="/qor/main.css"/>
//   <contest id="12" scoring="cpr"/>
//   <contest id="13" scoring="tsc" tsc_waiting_time="600"/>
//   <contest id="14" scoring="icpc"/>
//   <contest id="21" scoring="icpc" gold="4" silver="4" bronze="4"/>
//   <contest id="90" scoring="icpc" merge="21,22,23"/>
//   <contest id="21" scoring="icpc" registration="/srv/contest21/registration"/>
//   <cache max_age="10" stale="30" clock="60" refresh="30" dir="/var/cache/qor-standings"/>
//
// A contest with a merge list is a combined one: the listed ejudge contests, the
// later ones merged into the first (contest/contest_merge.h). A contest's gold,
// silver and bronze attributes are its medal counts (contest/awards.h). A contest's
// registration attribute names the folder of its registration data: the teams'
// organizations, countries and groups (site/registration.h).
//
// Which file is read: qor_config_path when a program set it, else the value of
// the environment variable QOR_LIB_CONFIG when set and not empty (a web server
// can set it for its CGI programs), else QOR_DEFAULT_CONFIG.
//
// Process-wide and unguarded: single-threaded use only.
#pragma once

#include "contest/awards.h"

#define QOR_DEFAULT_CONFIG "/home/ejudge/qor_lib/config.xml"
#define QOR_CONFIG_ENV "QOR_LIB_CONFIG"

enum { MAX_CNF_CONTESTS = 1000 };

// The scoring of a listed contest whose scoring name the library does not know;
// such a contest is not to be shown.
enum { SCORING_UNKNOWN = -2 };

// A contest the site serves: its ejudge number, its contest type
// (contest/contest.h: 0 ACM, 1 ACM on scores, 2 CPR, 5 TSC, 6 ICPC), or
// SCORING_UNKNOWN, and its medal counts (each 0 when its attribute is absent).
struct cnf_contest {
    int id;
    int scoring;
    medal_counts medals;
};

extern char qor_config_path[1000]; // set by a program to read another file; empty by default

extern char ejudge_path[1000];          // `ejudge` path: root of the installation
extern char ejudge_contests_path[1000]; // `ejudge` contests: the contests' configuration dirs
extern char ejudge_data[1000];          // `ejudge` data: ejudge's data directory
extern int qor_timeshift;               // `timezone` shift; not applied by the library
extern int default_contest_id;          // `default` contest_id
extern char css_path[1000]; // `css` path: the stylesheet every page head links (web/html_page.h)

// The `cache` element: how public answers may be kept. max_age: the seconds a
// cache may keep one (default 10; 0: it must ask again each time); stale: the
// seconds it may serve one stale while it asks (default 30; 0: never); clock: the
// resolution in seconds of the contest clock a page shows (default 60; below 1
// counts as 1); refresh: the seconds after which the public page reloads its table
// (default 30; 0: never); dir: where the answers' validators are kept between
// requests, an absolute path (default "": nowhere). Negative numbers count as 0. A
// value that is no number in the int range leaves its setting as it was: its
// default, unless an earlier cache element of the file set it.
extern int cache_max_age;
extern int cache_stale;
extern int cache_clock;
extern int cache_refresh;
extern char cache_dir[1000];

extern cnf_contest cnf_contests[MAX_CNF_CONTESTS];
extern int n_contests;

// TSC attributes of the last `contest` element read (0 where it had none).
extern int cont_tsc_waiting_time;
extern int cont_tsc_percentage;
extern int cont_max_submits;

// The file parse_xml_config() reads, by the order above. Never null.
const char *qor_config_file();

// Reads the site configuration into the variables above. Each reading starts with
// n_contests 0, css_path "" and the cache settings at their defaults, so a setting
// the file no longer gives is forgotten; nothing else is reset: the ejudge paths,
// the time-zone shift, the default contest and the TSC parameters keep what an
// earlier reading (or the program) set until an element sets them, and later
// elements overwrite only what they set. A `contest` scoring names the system in any letter case:
// "acm" gives 0, "score" 1, "cpr" 2, "tsc" 5, "icpc" 6; an absent scoring gives 0, the plain ACM
// ranking; any other name (the empty one included) SCORING_UNKNOWN. Contest elements past the
// MAX_CNF_CONTESTS-th are ignored, TSC attributes included. A `contest`'s gold, silver and bronze
// are read as numbers; an absent one, or one that is no number in the int range, is 0. Returns 0.
// When the file cannot be opened, reports "Cannot find config!" through html_out_error()
// (core/http_out.h) and ends the process with status 1 (qor_exit).
int parse_xml_config();

// Returns the scoring of the first entry of cnf_contests with this id; -1 when
// no entry has it.
int seek_contest_id(int contest_id);

// Sets *m to the medal counts of the first entry of cnf_contests with this id.
// Returns 0; -1 when no entry has the id or m is null (then *m, when m is not null,
// is all 0: no medals).
int seek_contest_medals(int contest_id, medal_counts *m);

// Fills ids with the contest numbers of the merge list of the first entry of
// cnf_contests with this id, in the order written: numbers of 1 to 6 digits
// (1 .. 999999) separated by commas, spaces allowed around each. At most capacity
// numbers are stored.
// Returns how many the list holds (1 or more); 0 when the entry has no merge
// attribute or no entry has the id; -1 when the list is empty, is not written
// so, names a contest twice, or holds more than capacity numbers (ids then
// unspecified).
int seek_contest_merge(int contest_id, int *ids, int capacity);

// Copies the registration attribute (the folder of site/registration.h) of the first entry of
// cnf_contests with this id into path: at most size - 1 bytes, then a zero byte.
// Returns 1 when the entry has a registration attribute that is not empty; 0 when it has none,
// an empty one, or no entry has the id (path ""); -1 when path is null or size is below 1, or
// when the folder's name does not fit in size bytes (path "" when size is 1 or more).
int seek_contest_registration(int contest_id, char *path, int size);
