#!/usr/bin/env python3
"""standings_e2e.py - the standings program behind a real web server.

Copies the fixture ejudge tree (a CPR contest 1 that is over, a TSC contest 2
that is running) and the ICPC contest 21 of the golden cases (over, its freeze
lifted) into a scratch directory, gzips one archived source there,
lays out the program, its stylesheet and a site configuration in a scratch root
where the package installs them (usr/lib/cgi-bin/standings,
usr/share/qor/standings.css, etc/qor/config.xml), and serves the program with
the shipped standings/lighttpd-standings.conf. A small wrapper configuration
sets the port and the logs, includes the shipped file, and moves every path the
shipped file names under the scratch root. Then it checks:
  - the pages and error pages over HTTP with curl (status, text),
  - the jury's view behind the shipped mod_auth set-up, with the password file
    the shipped file names moved under the scratch root: no credentials and
    wrong ones get the server's 401, a judge the unfrozen table, a contestant
    403, and the public page stays frozen whoever asks,
  - the jury's Contest API under /cgi-bin/standings/jury/api as the ICPC tools
    read it, with basic authentication from a base URL: the server's 401 without
    credentials, the runs in the freeze for a judge, 403 for a contestant, and the
    zip archive of a source fetched from its file reference,
  - the standings and a submission as headless Chromium builds them (rows,
    places, classes, links, the source text, the summary row), and writes
    screenshots at desktop and at phone width,
  - the filter form of contest 79 of the golden cases (its registration data
    copied too) as a reader uses it: a page of the document root loads the table
    in a frame, picks a group and the one-team-per-organization box in the form and
    sends it, and the page the form leads to shows the teams kept, ranked among
    themselves, with the full board's medals;
  - the page frame as Chromium lays it out at 1000 and at 390 pixels wide, measured
    by a probe page of the document root that loads a page in a frame: the HTML5
    doctype, the title and the viewport, the table inside the window, its header
    row and team column sticky and still in view once the table has scrolled to
    its far corner, links that look like links, the summary row, the legend and
    the "Last updated" line,
  - the table refreshing itself in place: the page of contest 22 is loaded, the
    program's wrapper lays a new runlog over the contest's right after answering
    it, and the page, left to run for a few seconds of the browser's time, shows
    the new run without a reload,
  - that the program wrote no sanitizer report on its error stream.

usage: standings_e2e.py --program FILE --source-dir DIR [--screenshots DIR]
Exit status: 0 passed, 1 failed, 77 skipped (lighttpd with mod_cgi, Chromium
or curl is not installed). KEEP_E2E_DIR=1 keeps the scratch directory.
"""

import argparse
import atexit
import base64
import gzip
import hashlib
import html
import html.parser
import io
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import zipfile

SKIP = 77
HTTP_TIMEOUT = 60      # seconds per request: a sanitizer build is slow
BROWSER_TIMEOUT = 120  # seconds per Chromium run
SERVER_START_TIMEOUT = 15

failures = []


def check(condition, what):
    if condition:
        print("ok    " + what)
    else:
        print("FAIL  " + what)
        failures.append(what)
    return condition


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def find_tool(*names):
    for name in names:
        if os.path.isabs(name):
            if os.access(name, os.X_OK):
                return name
        elif shutil.which(name):
            return shutil.which(name)
    return None


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class Daemon:
    """A server run in the foreground by argv `args`, its output appended to log_path,
    stopped on every way out of the test."""

    def __init__(self, args, log_path):
        self.args = args
        self.log_path = log_path
        self.proc = None
        self.log = None

    def start(self):
        self.log = open(self.log_path, "ab")
        self.proc = subprocess.Popen(self.args, stdout=self.log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, start_new_session=True)

    def up(self, port, seconds):
        """Whether the started server runs and takes connections on port within
        `seconds`."""
        deadline = time.time() + seconds
        while time.time() < deadline and self.proc.poll() is None and not port_open(port):
            time.sleep(0.1)
        return self.proc.poll() is None and port_open(port)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)
        self.proc = None
        if self.log:
            self.log.close()
            self.log = None


class Server(Daemon):
    """lighttpd in the foreground with configuration conf_path."""

    def __init__(self, lighttpd, conf_path, log_path):
        super().__init__([lighttpd, "-D", "-f", conf_path], log_path)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def png_file(path):
    try:
        with open(path, "rb") as f:
            return f.read(8) == b"\x89PNG\r\n\x1a\n"
    except OSError:
        return False


def shipped_paths(shipped):
    """The alias.url and setenv.add-environment pairs and the password file of
    the shipped file."""
    aliases, env, userfile = [], [], None
    for line in read(shipped).splitlines():
        line = line.split("#", 1)[0]
        pairs = re.findall(r'"([^"]*)"\s*=>\s*"([^"]*)"', line)
        if line.strip().startswith("alias.url"):
            aliases += pairs
        elif line.strip().startswith("setenv.add-environment"):
            env += pairs
        m = re.match(r'\s*auth\.backend\.htpasswd\.userfile\s*=\s*"([^"]*)"', line)
        if m:
            userfile = m.group(1)
    return aliases, env, userfile


def lighttpd_conf(root, port, docroot, shipped, fake_root, extra_env):
    """The wrapper: the test's port and logs, the shipped file, and its paths
    (those beginning with /) moved under fake_root for this server."""
    aliases, env, userfile = shipped_paths(shipped)

    def rooted(path):
        return fake_root + path if path.startswith("/") else path

    userfile_line = ('auth.backend.htpasswd.userfile = "%s"' % rooted(userfile)
                     if userfile else "")
    alias_pairs = ", ".join('"%s" => "%s"' % (url, rooted(path)) for url, path in aliases)
    env_pairs = ", ".join('"%s" => "%s"' % (k, rooted(v)) for k, v in env)
    env_pairs += "".join(', "%s" => "%s"' % kv for kv in extra_env.items())
    return f"""server.document-root = "{docroot}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{root}/lighttpd-error.log"
server.breakagelog = "{root}/cgi-stderr.log"
server.modules = ()
mimetype.assign = (".css" => "text/css", ".html" => "text/html")
include "{shipped}"
$SERVER["socket"] == "127.0.0.1:{port}" {{
    alias.url = ({alias_pairs})
    setenv.add-environment = ({env_pairs})
    {userfile_line}
}}
"""


def site_config(ejudge):
    return f"""<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="{ejudge}" contests="{ejudge}/judges" data="{ejudge}/data"/>
<scoring type="tsc" tsc_waiting_time="1800" tsc_percentage="25" tsc_max_submits="3"/>
<default contest_id="1"/>
<css path="/standings.css"/>
<cache refresh="{REFRESH}"/>
<contest id="1" scoring="cpr"/>
<contest id="2" scoring="tsc"/>
<contest id="3" scoring="cpr"/>
<contest id="21" scoring="icpc"/>
<contest id="22" scoring="icpc"/>
<contest id="79" scoring="icpc" gold="1" silver="1" bronze="2" registration="{ejudge}/registration/79-json"/>
</site>
"""


def curl(curl_path, url, scratch, *args):
    headers = os.path.join(scratch, "headers.txt")
    proc = subprocess.run([curl_path, "-sS", "--max-time", str(HTTP_TIMEOUT), "-D", headers,
                           "-o", "-"] + list(args) + [url],
                          capture_output=True, timeout=HTTP_TIMEOUT + 10)
    if proc.returncode != 0:
        return 0, "", proc.stderr.decode(errors="replace")
    lines = read(headers).splitlines()
    status = int(lines[0].split()[1]) if lines else 0
    return status, "\n".join(lines), proc.stdout.decode("utf-8", errors="replace")


def chromium(browser, profile, url, *args):
    cmd = [browser, "--headless", "--disable-gpu", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        cmd.append("--no-sandbox")
    cmd += list(args) + [url]
    # The browser's home, configuration and crash reports stay in the scratch
    # directory too.
    env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=os.path.join(profile, "config"),
               XDG_CACHE_HOME=os.path.join(profile, "cache"))
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, start_new_session=True, env=env)
    try:
        out, _ = proc.communicate(timeout=BROWSER_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None
    return out.decode("utf-8", errors="replace")


class PageDom(html.parser.HTMLParser):
    """The rows of table.standings, the links, the <pre> text and the options."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []        # (row class, [cell texts], [cell classes])
        self.summary = []     # the cell texts of the summary row
        self.links = []
        self.scripts = 0
        self.script_sources = []  # the src of each script element (None: inline)
        self.body = {}            # the body's attributes
        self.pre = None
        self.options = []     # (value, selected, text)
        self._in_table = False
        self._row = None
        self._cell = None
        self._in_pre = False
        self._option = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "script":
            self.scripts += 1
            self.script_sources.append(a.get("src"))
        elif tag == "body":
            self.body = a
        elif tag == "table" and a.get("class") == "standings":
            self._in_table = True
        elif tag == "tr" and self._in_table:
            self._row = (a.get("class"), [], [])
        elif tag == "td" and self._row is not None:
            self._cell = []
            self._row[2].append(a.get("class"))
        elif tag == "a" and "href" in a:
            self.links.append(a["href"])
        elif tag == "pre":
            self._in_pre = True
            self.pre = ""
        elif tag == "option":
            self._option = [a.get("value"), "selected" in a, ""]
        elif tag == "br" and self._cell is not None:
            self._cell.append(" ")

    def handle_endtag(self, tag):
        if tag == "table":
            self._in_table = False
        elif tag == "td" and self._cell is not None:
            self._row[1].append("".join(self._cell).strip())
            self._cell = None
        elif tag == "tr" and self._row is not None:
            if self._row[0] == "summary":
                self.summary = self._row[1]
            elif self._row[1]:
                self.rows.append(self._row)
            self._row = None
        elif tag == "pre":
            self._in_pre = False
        elif tag in ("option", "select") and self._option is not None:
            self._option[2] = self._option[2].strip()
            self.options.append(tuple(self._option))
            self._option = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell.append(data)
        if self._in_pre:
            self.pre += data
        if self._option is not None:
            self._option[2] += data


def parse(text):
    dom = PageDom()
    dom.feed(text or "")
    dom.close()
    return dom


def http_checks(curl_path, base, scratch):
    # (what, path, expected status, texts the body must hold)
    cases = [
        ("default contest: CPR table", "/cgi-bin/standings", 200,
         ["<!DOCTYPE html>\n<html lang=\"en\">", "<title>Spring Cup &amp; Friends</title>",
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
          "<p class=\"updated\">Last updated: <time datetime=",
          "<center><h3>Spring Cup &amp; Friends</h3></center>",
          "<center>Finished after <b>05:00:00</b></center>", "<table class=\"standings\">",
          "<td class=\"stnd\">Gamma &lt;Rays&gt;</td>"]),
        ("TSC table by parameter", "/cgi-bin/standings?contest=2", 200,
         ["<p><center>Next elimination in <b>2523</b> seconds</center></p>",
          "<tr class=\"danger\">"]),
        ("TSC table by path", "/cgi-bin/standings/2", 200,
         ["<p><center>Next elimination in <b>2523</b> seconds</center></p>"]),
        ("plain source", "/cgi-bin/standings/1?submit=3", 200,
         ["<title>Submit 2 - Spring Cup &amp; Friends</title>",
          "<p class=\"back\"><a href=\"/cgi-bin/standings/1\">&larr; Standings</a></p>\n"
          "<center><h3>Spring Cup &amp; Friends</h3></center>","<p>Submit <b>2</b> from team <b>Beta &amp; Co</b> on problem <b>A</b> "
          "(<b>Sum of two</b>). Result <b>OK</b>",
          "<option value=\"1\">WA test 3 at 0:15:0",
          "&amp;a, &amp;b) == 2 &amp;&amp; a &lt; b)"]),
        ("gzip'd source", "/cgi-bin/standings/1?submit=8", 200,
         ["<option selected value=\"8\">OK at 2:0:0", "#include &lt;vector&gt;"]),
        ("source missing from the archive", "/cgi-bin/standings/1?submit=2", 404,
         ["QOR_Lib ERROR: No submission source!"]),
        ("ICPC table", "/cgi-bin/standings/21", 200,
         ["<th class=\"stnd\">Solved</th><th class=\"stnd\">Penalty</th>"]),
        ("contest number that is no number", "/cgi-bin/standings?contest=abc", 400,
         ["QOR_Lib ERROR: Bad contest number!"]),
        ("contest number leading elsewhere", "/cgi-bin/standings?contest=1%2F..%2F2", 400,
         ["QOR_Lib ERROR: Bad contest number!"]),
        ("path that is no contest number", "/cgi-bin/standings/x1", 400,
         ["QOR_Lib ERROR: Bad contest number!"]),
        ("contest the site does not serve", "/cgi-bin/standings?contest=9", 404,
         ["QOR_Lib ERROR: Unknown contest!"]),
        ("listed contest without files", "/cgi-bin/standings?contest=3", 500,
         ["QOR_Lib ERROR: Cannot read the contest!"]),
        ("submit number that is no number", "/cgi-bin/standings/1?submit=-1", 400,
         ["QOR_Lib ERROR: Bad submit number!"]),
        ("submit number past the table", "/cgi-bin/standings/1?submit=2999", 404,
         ["QOR_Lib ERROR: No such submission!"]),
        ("source of a running contest", "/cgi-bin/standings/2?submit=3", 403,
         ["QOR_Lib ERROR: Sources are shown once the contest is over!"]),
    ]
    for what, path, status, texts in cases:
        got_status, headers, body = curl(curl_path, base + path, scratch)
        check(got_status == status, f"{what}: HTTP {status} (got {got_status})")
        check("content-type: text/html" in headers.lower(), f"{what}: served as text/html")
        for text in texts:
            check(text in body, f"{what}: page holds {text!r}")
    status, headers, _ = curl(curl_path, base + "/standings.css", scratch)
    check(status == 200 and "text/css" in headers, "stylesheet served")


# Logins of the password file: chief is a judge of contest 22, Ann one of its
# contestants.
JURY_LOGINS = {"chief": "s3cret-chief", "Ann": "apples-ann"}


def htpasswd(logins):
    """htpasswd lines with SHA-1 entries, which lighttpd's htpasswd backend reads."""
    return "".join("%s:{SHA}%s\n" % (login, base64.b64encode(
        hashlib.sha1(password.encode()).digest()).decode()) for login, password in logins.items())


def jury_checks(curl_path, base, scratch):
    jury = base + "/cgi-bin/standings/22?view=jury"
    status, headers, body = curl(curl_path, jury, scratch)
    check(status == 401, f"jury's view without credentials: HTTP 401 (got {status})")
    check("www-authenticate: basic" in headers.lower(),
          "jury's view without credentials: the server asks for a login")
    check("QOR_Lib" not in body, "jury's view without credentials: the program is not run")
    status, _, body = curl(curl_path, jury, scratch, "-u", "chief:wrong")
    check(status == 401 and "QOR_Lib" not in body,
          f"jury's view with a wrong password: the server's 401 (got {status})")

    status, headers, body = curl(curl_path, jury, scratch, "-u", "chief:" + JURY_LOGINS["chief"])
    check(status == 200, f"jury's view for a judge: HTTP 200 (got {status})")
    check("cache-control: private, no-store" in headers.lower(),
          "jury's view for a judge: Cache-Control: private, no-store")
    check("<b>Jury's view</b>" in body and "not public" in body,
          "jury's view for a judge: the page says it is the jury's view")
    check("<center>Running: <b>04:30:00</b> of <b>05:00:00</b></center>" in body,
          "jury's view for a judge: not frozen")
    dom = parse(body)
    check([r[1][-2:] for r in dom.rows] == [["2", "130"], ["2", "130"], ["2", "260"],
                                             ["0", "0"]],
          f"jury's view for a judge: the runs in the freeze count "
          f"(got {[r[1][-2:] for r in dom.rows]})")
    check(not any("frost" in r[2] for r in dom.rows), "jury's view for a judge: nothing pending")
    status, headers, body = curl(curl_path, base + "/cgi-bin/standings/22?format=json&view=jury",
                                 scratch, "-u", "chief:" + JURY_LOGINS["chief"])
    check(status == 200 and '"num_pending": 1' not in body and "private, no-store" in headers,
          f"jury's JSON for a judge: nothing pending (got {status})")

    status, headers, body = curl(curl_path, jury, scratch, "-u", "Ann:" + JURY_LOGINS["Ann"])
    check(status == 403, f"jury's view for a contestant: HTTP 403 (got {status})")
    check("QOR_Lib ERROR: This login is not a judge of the contest!" in body,
          "jury's view for a contestant: the program refuses the login")
    # a view the server's pattern does not see (in a POST body, or encoded) reaches
    # the program without a login, or is caught by the server
    status, _, body = curl(curl_path, base + "/cgi-bin/standings/22", scratch, "-d", "view=jury")
    check(status == 401 and "QOR_Lib ERROR: The jury's view needs a login!" in body,
          f"jury's view asked for in a POST body: the program's 401 (got {status})")
    status, _, body = curl(curl_path, base + "/cgi-bin/standings/22?view=%6Aury", scratch)
    check(status == 401, f"jury's view with an encoded name: HTTP 401 (got {status})")

    for who, args in [("nobody", []), ("a judge", ["-u", "chief:" + JURY_LOGINS["chief"]])]:
        status, headers, body = curl(curl_path, base + "/cgi-bin/standings/22", scratch, *args)
        check(status == 200 and "Running, frozen: <b>04:30:00</b>" in body
              and "Jury's view" not in body and "private" not in headers.lower(),
              f"public page asked for by {who}: frozen, public headers (got {status})")


# The source of run 9 of contest 22 (in its freeze), laid into the scratch tree.
JURY_SOURCE = b"// Cid on A, in the freeze\nint main() { return 0; }\n"


def jury_api_checks(curl_path, base, scratch):
    """The jury's API as a tool reads it: a base URL, basic authentication sent
    with every request, file references resolved against the base."""
    api = base + "/cgi-bin/standings/jury/api"
    judge = ["-u", "chief:" + JURY_LOGINS["chief"]]
    status, headers, body = curl(curl_path, api + "/contests/22/judgements", scratch)
    check(status == 401 and "www-authenticate: basic" in headers.lower()
          and "QOR_Lib" not in body and '"code"' not in body,
          f"jury's API without credentials: the server's 401 (got {status})")
    status, headers, body = curl(curl_path, api + "/contests/22/judgements", scratch, *judge)
    check(status == 200 and "cache-control: private, no-store" in headers.lower()
          and "application/json" in headers, f"jury's API for a judge: HTTP 200 (got {status})")
    jury_ids = [j["id"] for j in json.loads(body)] if status == 200 else []
    _, _, body = curl(curl_path, base + "/cgi-bin/standings/api/contests/22/judgements", scratch)
    public_ids = [j["id"] for j in json.loads(body)]
    check("9" in jury_ids and "9" not in public_ids and set(public_ids) < set(jury_ids),
          f"jury's API: the judgements in the freeze (jury {jury_ids}, public {public_ids})")
    status, headers, body = curl(curl_path, api, scratch, *judge)
    check(status == 200 and json.loads(body).get("version") == "2023-06"
          and "private, no-store" in headers, f"jury's API information (got {status})")
    status, headers, body = curl(curl_path, api + "/contests/22", scratch,
                                 "-u", "Ann:" + JURY_LOGINS["Ann"])
    check(status == 403 and json.loads(body).get("code") == 403 and "private" in headers,
          f"jury's API for a contestant: the program's 403 (got {status})")

    status, _, body = curl(curl_path, api + "/contests/22/submissions/9", scratch, *judge)
    files = json.loads(body).get("files", []) if status == 200 else []
    check(len(files) == 1 and files[0].get("mime") == "application/zip",
          f"jury's API: a submission's file reference (got {files})")
    if not files:
        return
    target = os.path.join(scratch, "files.zip")
    headers_file = os.path.join(scratch, "zip-headers.txt")
    proc = subprocess.run([curl_path, "-sS", "--max-time", str(HTTP_TIMEOUT), "-D", headers_file,
                           "-o", target] + judge + [api + "/" + files[0]["href"]],
                          capture_output=True, timeout=HTTP_TIMEOUT + 10)
    zip_headers = read(headers_file).lower() if proc.returncode == 0 else ""
    check(" 200" in zip_headers.split("\n", 1)[0] and "content-type: application/zip" in zip_headers,
          f"jury's API: the file reference answers a zip (got {zip_headers[:60]!r})")
    try:
        with open(target, "rb") as f, zipfile.ZipFile(io.BytesIO(f.read())) as z:
            check(z.namelist() == ["source.cpp"] and z.read("source.cpp") == JURY_SOURCE,
                  f"jury's API: the zip holds the run's source (got {z.namelist()})")
    except (OSError, zipfile.BadZipFile) as e:
        check(False, f"jury's API: the file reference answers a zip ({e})")
# The probe page, "probe.html#W,H@PATH": loads PATH in a frame W by H pixels (a
# desktop Chromium lays out no window narrower than 500 pixels, a frame it does; and a
# short frame makes a short table scroll too), scrolls the table to its far corner and
# writes what it measured as JSON into <pre id="result">.
PROBE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; } iframe { display: block; border: 0; }
</style></head><body><iframe id="page"></iframe><pre id="result">not loaded</pre>
<script>
const [size, url] = location.hash.slice(1).split("@");
const frame = document.getElementById("page");
frame.style.width = size.split(",")[0] + "px";
frame.style.height = size.split(",")[1] + "px";
frame.onload = () => {
  const d = frame.contentDocument, w = frame.contentWindow, r = {};
  const box = (e) => e.getBoundingClientRect();
  r.doctype = d.doctype ? d.doctype.name : null;
  r.title = d.title;
  r.viewport = !!d.querySelector('meta[name="viewport"][content*="width=device-width"]');
  r.view_width = w.innerWidth;
  r.page_width = d.documentElement.scrollWidth;
  const t = d.querySelector("table.standings");
  if (t) {
    const head = t.querySelector("tr th:nth-child(3)"), team = t.querySelector("tr th:nth-child(2)");
    const cell = t.querySelector("tr.stnd td:nth-child(2), tr.stand01 td:nth-child(2), " +
                                 "tr.danger td:nth-child(2), tr.banned td:nth-child(2)");
    r.table_left = box(t).left;
    r.table_right = box(t).right;
    r.head_position = w.getComputedStyle(head).position;
    r.team_position = w.getComputedStyle(cell).position;
    r.scrolls_x = t.scrollWidth > t.clientWidth;
    r.scrolls_y = t.scrollHeight > t.clientHeight;
    t.scrollLeft = t.scrollWidth;
    t.scrollTop = t.scrollHeight;
    r.scrolled = [t.scrollLeft, t.scrollTop];
    // once scrolled to the far corner: the header row at the top of the table's box,
    // the team column at its left, both inside the window
    r.head_top = Math.round(box(head).top - box(t).top - t.clientTop);
    r.team_left = Math.round(box(team).left - box(t).left - t.clientLeft);
    r.team_visible = box(team).right <= w.innerWidth && box(team).left >= 0;
    r.summary = [...t.querySelectorAll("tfoot tr.summary td")].map((c) => c.textContent);
  }
  const a = d.querySelector("table.standings td a, p.back a");
  if (a) {
    const style = w.getComputedStyle(a);
    r.link_decoration = style.textDecorationLine;
    r.link_color = style.color;
    r.text_color = w.getComputedStyle(d.body).color;
  }
  r.legend = [...d.querySelectorAll("dl.problems dt")].map((e) => e.textContent);
  r.updated = d.querySelector("p.updated time") ? d.querySelector("p.updated time").dateTime : null;
  r.back = d.querySelector("p.back a") ? d.querySelector("p.back a").getAttribute("href") : null;
  r.external = [...d.querySelectorAll("script[src], link[href], img[src]")]
    .map((e) => e.getAttribute("src") || e.getAttribute("href"))
    .filter((u) => /^[a-z]+:|^\\/\\//i.test(u));
  document.getElementById("result").textContent = JSON.stringify(r);
};
frame.src = url;
</script></body></html>
"""

# The filter page, "filter.html#NAME=VALUE,...@PATH": PATH in a frame; once it has
# loaded, each select NAME of its form gets VALUE (a checkbox NAME is checked), and
# the form is sent as a reader sends it. What the page the form leads to shows goes
# to <pre id="result">: its query, the rows' places, names and classes, and the
# choices its form shows as made.
FILTER_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><iframe id="page"></iframe>
<pre id="result">not loaded</pre>
<script>
const [picks, url] = location.hash.slice(1).split("@");
const frame = document.getElementById("page");
let sent = false;
frame.onload = () => {
  const d = frame.contentDocument;
  const form = d.querySelector("form.filters");
  if (!sent) {
    sent = true;
    if (!form) { document.getElementById("result").textContent = "{}"; return; }
    for (const pick of picks.split(",")) {
      const [name, value] = pick.split("=");
      const field = form.elements[name];
      if (field.type === "checkbox") field.checked = true; else field.value = value;
    }
    form.requestSubmit();
    return;
  }
  const rows = [...d.querySelectorAll("table.standings tr.stnd")].map((tr) => [
    tr.cells[0].textContent.trim(), tr.cells[1].firstChild.textContent.trim(), tr.className]);
  const chosen = form ? [...form.querySelectorAll("select")].map((e) => e.name + "=" + e.value)
                      .concat([...form.querySelectorAll("input:checked")].map((e) => e.name))
                      : [];
  document.getElementById("result").textContent =
      JSON.stringify({query: frame.contentWindow.location.search, rows: rows, chosen: chosen});
};
frame.src = url;
</script></body></html>
"""

# The phone page, "phone.html#PATH": PATH in a frame 390 pixels wide, for the
# screenshots at phone width.
PHONE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; } iframe { display: block; border: 0; width: 390px; height: 100vh; }
</style></head><body><iframe id="page"></iframe>
<script>document.getElementById("page").src = location.hash.slice(1);</script></body></html>
"""


def probe(browser, profile, base, path, width, height):
    """What the probe page measured of path in a frame width by height pixels, or None."""
    out = chromium(browser, profile, "%s/probe.html#%d,%d@%s" % (base, width, height, path),
                   "--dump-dom", "--virtual-time-budget=15000",
                   "--window-size=%d,%d" % (max(width, 500), height + 200), "--hide-scrollbars")
    m = re.search(r'<pre id="result">(.*?)</pre>', out or "", re.S)
    if not m:
        return None
    try:
        return json.loads(html.unescape(m.group(1)))
    except ValueError:
        return None


def filter_checks(browser, profile, base):
    out = chromium(browser, profile,
                   base + "/filter.html#group=north,best_per_organization=1@/cgi-bin/standings/79",
                   "--dump-dom", "--virtual-time-budget=15000")
    m = re.search(r'<pre id="result">(.*?)</pre>', out or "", re.S)
    try:
        r = json.loads(html.unescape(m.group(1))) if m else None
    except ValueError:
        r = None
    check(r is not None and "rows" in r, f"filter form: the page it leads to was read (got {r})")
    if r is None or "rows" not in r:
        return
    check("group=north" in r["query"] and "best_per_organization=1" in r["query"],
          f"filter form: sent as a query of the page ({r['query']})")
    # north is Bob (ITMO), Cid and Dan (both BSU, tied): Cid is BSU's best as the board
    # shows him first; Bob keeps his silver medal, Cid his bronze
    check(r["rows"] == [["1", "Bob", "stnd silver-medal"], ["2", "Cid", "stnd bronze-medal"]],
          f"filter form: each organization's best of the group, ranked among themselves "
          f"(got {r['rows']})")
    check("group=north" in r["chosen"] and "best_per_organization" in r["chosen"],
          f"filter form: the choices stay made on the page it leads to (got {r['chosen']})")


def layout_checks(browser, profile, base):
    # (what, page, table scrolls sideways at phone width)
    for width, height in [(1000, 150), (390, 150)]:
        for what, path in [("ICPC", "/cgi-bin/standings/21"), ("CPR", "/cgi-bin/standings"),
                           ("TSC", "/cgi-bin/standings?contest=2"),
                           ("ICPC with registration data", "/cgi-bin/standings/79")]:
            at = f"{what} at {width} px"
            r = probe(browser, profile, base, path, width, height)
            if not check(r is not None and "table_right" in r, f"{at}: the probe measured "
                         f"the page (got {r})"):
                continue
            check(r["doctype"] == "html" and r["viewport"] and r["title"],
                  f"{at}: HTML5 doctype, viewport and title {r['title']!r}")
            check(r["page_width"] <= r["view_width"],
                  f"{at}: the page is no wider than the window "
                  f"({r['page_width']} of {r['view_width']})")
            check(r["table_left"] >= 0 and r["table_right"] <= r["view_width"],
                  f"{at}: the table fits the window ({r['table_left']} to {r['table_right']})")
            check(r["head_position"] == "sticky" and r["team_position"] == "sticky",
                  f"{at}: header row and team column are sticky "
                  f"({r['head_position']}, {r['team_position']})")
            check(r["scrolls_y"] and r["scrolled"][1] > 0 and r["head_top"] == 0,
                  f"{at}: scrolled down {r['scrolled'][1]} px, the header row stays at the top "
                  f"({r['head_top']})")
            if r["scrolls_x"]:
                check(r["scrolled"][0] > 0 and r["team_left"] == 0 and r["team_visible"],
                      f"{at}: scrolled right {r['scrolled'][0]} px, the team column stays at "
                      f"the left ({r['team_left']})")
            check(width > 400 or r["scrolls_x"], f"{at}: the table scrolls sideways in its box")
            check(len(r["summary"]) > 3 and r["summary"][1].startswith("Solved / tried"),
                  f"{at}: summary row under the table")
            check(r["legend"] and r["updated"], f"{at}: legend {r['legend']} and the moment "
                  f"{r['updated']}")
            check(r["external"] == [], f"{at}: nothing loaded from elsewhere ({r['external']})")
            if what == "CPR":
                check(r.get("link_decoration") == "underline"
                      and r.get("link_color") != r.get("text_color"),
                      f"{at}: source links look like links ({r.get('link_decoration')}, "
                      f"{r.get('link_color')})")
    r = probe(browser, profile, base, "/cgi-bin/standings/1?submit=3", 390, 600)
    check(r is not None and r.get("back") == "/cgi-bin/standings/1"
          and r.get("title") == "Submit 2 - Spring Cup & Friends"
          and r.get("link_decoration") == "underline",
          f"source page at 390 px: title, and a link back that looks like one (got {r})")
    check(r is not None and r.get("page_width", 1e9) <= r.get("view_width", 0),
          "source page at 390 px: no wider than the window")


def browser_checks(browser, profile, base, source_dir, shots):
    cpr = parse(chromium(browser, profile, base + "/cgi-bin/standings", "--dump-dom"))
    check([r[1][0] for r in cpr.rows] == ["1", "2", "3", "4-5", "4-5"],
          f"CPR: places 1, 2, 3, 4-5, 4-5 (got {[r[1][0] for r in cpr.rows]})")
    check([r[1][1] for r in cpr.rows] ==
          ["Team Alpha", "Gamma <Rays>", "Beta & Co", "Delta", "Epsilon"],
          f"CPR: team names shown as text (got {[r[1][1] for r in cpr.rows]})")
    check(all(r[0] == "stand01" for r in cpr.rows), "CPR: rows have class stand01")
    check(cpr.rows and cpr.rows[0][2][2] == "opener" and cpr.rows[0][2][4] == "opener",
          "CPR: first solutions are openers")
    check(cpr.rows and cpr.rows[0][1][-1] == "2202.93", "CPR: winner's total 2202.93")
    expected_links = ["/cgi-bin/standings/1?submit=%d" % i for i in (0, 5, 8, 4, 3, 7)]
    check(cpr.links == expected_links, f"CPR: every cell with attempts links to its source "
          f"(got {cpr.links})")
    check(cpr.scripts == 1 and cpr.script_sources == [None],
          "CPR: one script element, the page's own inline refresh: nothing loaded from elsewhere")
    check("data-updates" not in cpr.body, "CPR: the page as loaded, not redrawn")

    tsc = parse(chromium(browser, profile, base + "/cgi-bin/standings?contest=2", "--dump-dom"))
    check([r[1][0] for r in tsc.rows] == ["1.", "2.", "3.", "4.", "5-6.", "5-6."],
          f"TSC: places 1. to 5-6. (got {[r[1][0] for r in tsc.rows]})")
    check([r[0] for r in tsc.rows] == ["stnd", "stnd", "danger", "banned", "banned", "banned"],
          f"TSC: Cid in danger, Dan, Eve and Fay eliminated (got {[r[0] for r in tsc.rows]})")
    check(len(tsc.rows) > 2 and tsc.rows[2][2][3] == "banned",
          "TSC: Cid's used-up problem is banned")
    check(tsc.rows and tsc.rows[0][1][-2:] == ["220", "76'40\""], "TSC: Ann has 220 in 76'40\"")
    check(tsc.links == [], "TSC: no links while running")

    view = parse(chromium(browser, profile, base + "/cgi-bin/standings/1?submit=3", "--dump-dom"))
    source = read(os.path.join(source_dir, "judges/1/var/archive/runs/0/0/0/000002"))
    check(view.pre is not None and view.pre.lstrip("\n") == source,
          "viewer: source shown exactly as stored")
    check(view.options == [("3", True, "OK at 0:25:0"), ("1", False, "WA test 3 at 0:15:0")],
          f"viewer: selector lists the team's runs, newest first (got {view.options})")

    icpc = parse(chromium(browser, profile, base + "/cgi-bin/standings/21", "--dump-dom"))
    check([r[1][0] for r in icpc.rows] == ["1-2", "1-2", "3", "4"],
          f"ICPC: places 1-2, 1-2, 3, 4 (got {[r[1][0] for r in icpc.rows]})")
    check([r[1][1] for r in icpc.rows] == ["Ann", 'Team "Bit" & Co', "Cid", "Dan"],
          f"ICPC: team names shown as text (got {[r[1][1] for r in icpc.rows]})")
    check([r[1][-2:] for r in icpc.rows] == [["2", "130"], ["2", "130"], ["2", "260"],
                                              ["0", "0"]],
          f"ICPC: solved and penalty (got {[r[1][-2:] for r in icpc.rows]})")
    check(icpc.rows and icpc.rows[0][1][2:5] == ["+1 00:30", "+1 01:10", ""],
          f"ICPC: Ann's cells (got {icpc.rows[0][1][2:5] if icpc.rows else None})")
    check([[c for c in r[2] if c == "opener"] for r in icpc.rows] ==
          [["opener"], ["opener"], ["opener"], []],
          "ICPC: one first solution per problem")

    refresh_checks(browser, profile, base)

    os.makedirs(shots, exist_ok=True)
    for name, path, size in [("icpc-standings.png", "/cgi-bin/standings/21", "1000,420"),
                             ("cpr-standings.png", "/cgi-bin/standings", "1000,520"),
                             ("tsc-standings.png", "/cgi-bin/standings?contest=2", "1000,600"),
                             ("submission.png", "/cgi-bin/standings/1?submit=3", "1000,480"),
                             ("icpc-registration.png", "/cgi-bin/standings/79", "1000,560"),
                             ("icpc-registration-phone.png",
                              "/cgi-bin/standings/79?group=north", "390,640"),
                             ("icpc-standings-phone.png", "/cgi-bin/standings/21", "390,640"),
                             ("cpr-standings-phone.png", "/cgi-bin/standings", "390,640"),
                             ("submission-phone.png", "/cgi-bin/standings/1?submit=3",
                              "390,640")]:
        target = os.path.join(shots, name)
        if os.path.exists(target):
            os.remove(target)
        url = base + path
        if size.startswith("390,"):
            url = base + "/phone.html#" + path
        chromium(browser, profile, url, "--screenshot=" + target, "--window-size=" + size,
                 "--hide-scrollbars", "--virtual-time-budget=15000")
        check(png_file(target), "screenshot " + target)


REFRESH = 2  # seconds: the site configuration's cache refresh in this test

# The run the new runlog of contest 22 adds: Dan solves A at 0:16:40.
NEW_RUN = ('<run run_id="50" time="1000" status="OK" user_id="20" prob_id="1" lang_id="2" '
           'score="1" test="0"/>\n')


def refresh_checks(browser, profile, base):
    """The page of contest 22 refreshes its table in place after the runlog
    changed (the wrapper swaps it in right after the first answer)."""
    before = parse(chromium(browser, profile, base + "/cgi-bin/standings/22", "--dump-dom"))
    dan = [r for r in before.rows if r[1][1:2] == ["Dan"]]
    check(dan and dan[0][1][2] == "", "refresh: Dan has nothing on A at first")
    write(SWAP_MARKER, "")
    # a profile of its own: the first page, kept max-age seconds by the browser's
    # cache, must not stand in for the second load
    after = parse(chromium(browser, profile + "-refresh", base + "/cgi-bin/standings/22",
                           "--virtual-time-budget=%d" % (3 * REFRESH * 1000), "--dump-dom"))
    check(not os.path.exists(SWAP_MARKER), "refresh: the runlog was swapped after the first answer")
    dan = [r for r in after.rows if r[1][1:2] == ["Dan"]]
    check(dan and dan[0][1][2].startswith("+"),
          "refresh: the table shows Dan's new run on A (got %s)" % (dan[0][1] if dan else None))
    check(after.body.get("data-updates") == "1",
          "refresh: redrawn in place once, an unchanged page after it not redrawn (data-updates %s)"
          % after.body.get("data-updates"))
    check(after.scripts == 1, "refresh: still the one script: the page was not reloaded")


SWAP_MARKER = ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--source-dir", required=True, help="top of the source tree")
    ap.add_argument("--screenshots", help="directory for the screenshots")
    args = ap.parse_args()

    lighttpd = find_tool("lighttpd", "/usr/sbin/lighttpd")
    browser = find_tool("chromium", "chromium-browser", "/usr/bin/chromium")
    curl_path = find_tool("curl")
    if not lighttpd:
        skip("lighttpd is not installed")
    if not browser:
        skip("chromium is not installed")
    if not curl_path:
        skip("curl is not installed")

    scratch = tempfile.mkdtemp(prefix="standings-e2e-")
    if os.environ.get("KEEP_E2E_DIR") != "1":
        atexit.register(shutil.rmtree, scratch, True)
    fixture = os.path.join(args.source_dir, "tests/standings/fixture")
    ejudge = os.path.join(scratch, "ejudge")
    shutil.copytree(fixture, ejudge)
    archived = os.path.join(ejudge, "judges/1/var/archive/runs/0/0/0/000008")
    with open(archived, "rb") as plain, gzip.open(archived + ".gz", "wb") as packed:
        packed.write(plain.read())
    os.remove(archived)  # the viewer must find 000008.gz by itself
    trees = os.path.join(args.source_dir, "tests/standings/trees/site")
    for number in ("21", "22", "79"):
        shutil.copytree(os.path.join(trees, "judges", number),
                        os.path.join(ejudge, "judges", number))
        shutil.copy(os.path.join(trees, "data/contests/0000%s.xml" % number),
                    os.path.join(ejudge, "data/contests"))
    shutil.copytree(os.path.join(trees, "registration"), os.path.join(ejudge, "registration"))

    runs22 = os.path.join(ejudge, "judges/22/var/archive/runs/0/0/0")
    os.makedirs(runs22)
    with open(os.path.join(runs22, "000009"), "wb") as f:
        f.write(JURY_SOURCE)

    fake_root = os.path.join(scratch, "root")
    for d in ("usr/lib/cgi-bin", "usr/share/qor", "etc/qor"):
        os.makedirs(os.path.join(fake_root, d))
    write(os.path.join(fake_root, "etc/qor/config.xml"), site_config(ejudge))
    write(os.path.join(fake_root, "etc/qor/jury.htpasswd"), htpasswd(JURY_LOGINS))
    # the program behind a wrapper that, once the marker file is there, lays the
    # next runlog of contest 22 over its runlog right after answering
    global SWAP_MARKER
    SWAP_MARKER = os.path.join(scratch, "swap-runlog")
    runlog22 = os.path.join(ejudge, "judges/22/var/status/dir/external.xml")
    write(runlog22 + ".next", read(runlog22).replace("</runs>", NEW_RUN + "</runs>"))
    wrapper = os.path.join(fake_root, "usr/lib/cgi-bin/standings")
    write(wrapper, """#!/bin/sh
"%s"
status=$?
if [ -e "%s" ] && [ "$PATH_INFO" = /22 ]; then
    cp "%s.next" "%s.new" && mv "%s.new" "%s" && rm -f "%s"
fi
exit $status
""" % (os.path.abspath(args.program), SWAP_MARKER, runlog22, runlog22, runlog22, runlog22,
       SWAP_MARKER))
    os.chmod(wrapper, 0o755)
    shutil.copy(os.path.join(args.source_dir, "standings/standings.css"),
                os.path.join(fake_root, "usr/share/qor"))
    docroot = os.path.join(scratch, "www")
    os.makedirs(docroot)
    write(os.path.join(docroot, "probe.html"), PROBE_PAGE)
    write(os.path.join(docroot, "phone.html"), PHONE_PAGE)
    write(os.path.join(docroot, "filter.html"), FILTER_PAGE)
    shipped = os.path.join(os.path.abspath(args.source_dir), "standings/lighttpd-standings.conf")

    env = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=1"),
           "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1")}
    if "LSAN_OPTIONS" in os.environ:
        env["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"]
    conf = os.path.join(scratch, "lighttpd.conf")
    server = Server(lighttpd, conf, os.path.join(scratch, "lighttpd.out"))
    atexit.register(server.stop)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))

    port = None
    for _ in range(3):  # another process may take the port between probe and bind
        candidate = free_port()
        write(conf, lighttpd_conf(scratch, candidate, docroot, shipped, fake_root, env))
        test = subprocess.run([lighttpd, "-tt", "-f", conf], capture_output=True, text=True)
        if test.returncode != 0:
            if "mod_cgi" in test.stdout + test.stderr:
                skip("lighttpd has no mod_cgi")
            print(test.stdout + test.stderr)
            return 1
        server.start()
        if server.up(candidate, SERVER_START_TIMEOUT):
            port = candidate
            break
        server.stop()
    if port is None:
        print(read(os.path.join(scratch, "lighttpd.out")))
        print(read(os.path.join(scratch, "lighttpd-error.log")))
        print("FAIL  lighttpd did not start")
        return 1

    base = "http://127.0.0.1:%d" % port
    http_checks(curl_path, base, scratch)
    jury_checks(curl_path, base, scratch)
    jury_api_checks(curl_path, base, scratch)
    browser_checks(browser, os.path.join(scratch, "chromium"), base, fixture,
                   args.screenshots or os.path.join(scratch, "screenshots"))
    layout_checks(browser, os.path.join(scratch, "chromium"), base)
    filter_checks(browser, os.path.join(scratch, "chromium"), base)
    server.stop()

    cgi_errors = read(os.path.join(scratch, "cgi-stderr.log"))
    for marker in ("AddressSanitizer", "LeakSanitizer", "runtime error:"):
        check(marker not in cgi_errors, "program wrote no " + marker + " report")
    if failures:
        print("--- program's error stream:\n" + cgi_errors)
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
