#!/usr/bin/env python3
"""readme_commands.py - every shell command of README.md, as a newcomer runs them.

Copies the source tree (without build/ and .git) into a scratch directory and
runs the README's ```sh blocks there, in the README's order, from the top of the
copy, as an ordinary user: the user nobody when the test runs as root. Each
command of a block (a line, with its backslash continuations) must match one
rule of RULES below, or the test fails: a command added to the README is run
here, or marked as one that is only checked, before the test passes again.

A rule either runs the command and checks what it left (exit status, output,
files), or, for a command that needs root or a server this test does not run
(apt, sudoedit, service, the suite itself, a site's address), checks it
without running it: the line parses (sh -n), the tool it calls is installed,
and the files of the installation it names exist. Two of them are run in the
scratch copy in the README's own variant: `sudo cmake --install build/release`
as `cmake --install build/release --prefix DIR` ("--prefix DIR for another"),
which the later commands use (PATH, MANPATH, CMAKE_PREFIX_PATH and
PKG_CONFIG_PATH point there, as the README says for another prefix); and the
Apache set-up (a2enmod, the ```apache block written where sudoedit would,
a2enconf, apache2ctl -t) in a scratch copy of /etc/apache2 (APACHE_CONFDIR).

The logbridge examples name files of the user's own (contest.xml, langs.txt):
the test writes them in the copy's top folder first, contest.xml from
examples/contest.xml and langs.txt with the line the README gives.

Transcripts (```sh blocks whose commands start with "$ ") run each command and
compare its output with the lines shown; "..." stands for any lines.

Before the commands, the packages the README says the two commands install
must be those scripts/install-deps.sh installs.

The builds of the README run with nproc at 2 (OMP_NUM_THREADS), so that the
test takes two cores of the machine.

usage: readme_commands.py --source-dir DIR
Exit status: 0 passed, 1 failed. KEEP_README_DIR=1 keeps the scratch directory.
"""

import argparse
import glob
import grp
import os
import pwd
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

COMMAND_TIMEOUT = 1200  # seconds; the release build of the whole tree is the longest

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def read_blocks(readme):
    """The ```sh blocks of the README: (first line number, [commands])."""
    blocks = []
    lines = open(readme, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i] == "```sh":
            start = i + 1
            body = []
            i += 1
            while lines[i] != "```":
                body.append(lines[i])
                i += 1
            blocks.append((start + 1, body))
        i += 1
    return blocks


def block_kind(body):
    return "transcript" if body and body[0].startswith("$ ") else "commands"


def commands_of(body):
    """Logical lines: continuations joined, comment lines and blanks left out."""
    out = []
    current = ""
    for line in body:
        if current:
            current += " " + line.strip()
        else:
            current = line
        if current.endswith("\\"):
            current = current[:-1].rstrip()
            continue
        if current.strip() and not current.lstrip().startswith("#"):
            out.append(current.strip())
        current = ""
    return out


def strip_comment(command):
    """The command without its trailing "# ..." comment (none of the README's
    commands has a # inside quotes)."""
    return re.sub(r"\s+#.*$", "", command)


def apache_block(readme):
    text = open(readme, encoding="utf-8").read()
    found = re.findall(r"^```apache\n(.*?)^```$", text, re.M | re.S)
    return found[0] if len(found) == 1 else None


class Runner:
    def __init__(self, src, scratch):
        self.src = src
        self.scratch = scratch
        self.root = os.path.join(scratch, "src")
        self.prefix = os.path.join(scratch, "prefix")
        self.home = os.path.join(scratch, "home")
        self.apache = os.path.join(scratch, "apache2")
        self.user = None
        if os.geteuid() == 0:
            self.user = pwd.getpwnam("nobody")
        sbin = ":".join(d for d in ("/usr/local/sbin", "/usr/sbin", "/sbin")
                        if d not in os.environ.get("PATH", "").split(":"))
        self.env = dict(os.environ)
        for name in ("QOR_LIB_CONFIG", "QUERY_STRING", "PATH_INFO", "MAKEFLAGS",
                     "CMAKE_BUILD_PARALLEL_LEVEL", "DESTDIR"):
            self.env.pop(name, None)
        self.env.update({
            "HOME": self.home,
            "OMP_NUM_THREADS": "2",
            "PATH": self.prefix + "/bin:" + os.environ.get("PATH", "/usr/bin:/bin"),
            "MANPATH": self.prefix + "/share/man",
            "CMAKE_PREFIX_PATH": self.prefix,
            "PKG_CONFIG_PATH": self.prefix + "/lib/pkgconfig",
            "APACHE_CONFDIR": self.apache,
            "APACHE_STATE_DIRECTORY": self.apache + "/state",
            "LC_ALL": "C.UTF-8",
        })
        # Tools of root's that an ordinary user's PATH lacks on Debian, for the
        # checks that they are installed.
        self.tool_path = self.env["PATH"] + (":" + sbin if sbin else "")

    def run(self, command, stdin=None, env=None):
        """Runs a shell command at the top of the copy as the ordinary user."""
        argv = ["sh", "-c", command]
        if self.user:
            argv = ["setpriv", "--reuid=%d" % self.user.pw_uid,
                    "--regid=%d" % self.user.pw_gid, "--clear-groups"] + argv
        full_env = dict(self.env, **(env or {}))
        try:
            proc = subprocess.run(argv, cwd=self.root, env=full_env, input=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            return 124, "", "timed out after %d s" % COMMAND_TIMEOUT
        return (proc.returncode, proc.stdout.decode("utf-8", "replace"),
                proc.stderr.decode("utf-8", "replace"))

    def path(self, relative):
        return os.path.join(self.root, relative)

    def installed(self, absolute):
        """A path of the package's layout (/usr/...) in the scratch prefix."""
        return os.path.join(self.prefix, absolute[len("/usr/"):])

    def tool(self, name):
        return shutil.which(name, path=self.tool_path) is not None


def show(out, err):
    for name, text in (("stdout", out), ("stderr", err)):
        if text.strip():
            lines = text.rstrip("\n").split("\n")
            print("      %s (last lines):\n      %s" % (name, "\n      ".join(lines[-15:])))


# What each command leaves. Each takes (runner, command, status, stdout, stderr).

def ran_ok(r, command, status, out, err, more=True, what=""):
    good = check(status == 0 and more, "%s%s" % (command, (": " + what) if what else ""))
    if not good:
        print("      exit status %d" % status)
        show(out, err)


def after_demo(r, c, status, out, err):
    ran_ok(r, c, status, out, err, out.startswith("<?xml") and "<runlog" in out,
           "standard output is the runlog alone")


def after_pipeline(r, c, status, out, err):
    ran_ok(r, c, status, out, err, out.startswith("800 A1 5 1 Accepted\n"),
           "one line per judged run")


def after_release_build(r, c, status, out, err):
    built = all(os.path.isfile(r.path(f)) for f in (
        "build/release/converter/logbridge", "build/release/filter/runlist",
        "build/release/standings/standings", "build/release/lib/libqor_lib.a"))
    ran_ok(r, c, status, out, err, built, "every program and the library")


def after_install(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           all(os.path.isfile(os.path.join(r.prefix, f)) for f in (
               "bin/logbridge", "bin/runlist", "lib/cgi-bin/standings",
               "share/man/man1/logbridge.1", "share/qor/site-config.example.xml")),
           "installed under the prefix")


def after_cpack(r, c, status, out, err):
    debs = sorted(os.path.basename(p) for p in glob.glob(r.path("build/release/*.deb")))
    ran_ok(r, c, status, out, err,
           len(debs) == 2 and debs[0].startswith("libqor-dev_") and debs[1].startswith("qor_"),
           "the packages libqor-dev and qor: %s" % " ".join(debs))


def after_man(r, c, status, out, err):
    ran_ok(r, c, status, out, err, "NAME" in out and "logbridge" in out,
           "the installed page")


def after_consumer_cmake(r, c, status, out, err):
    ran_ok(r, c, status, out, err, os.access(r.path("build/places/places"), os.X_OK),
           "built with find_package(qor)")


def places_match(r, c, status, out, err):
    expected = open(os.path.join(r.src, "tests/install/places.expected")).read()
    ran_ok(r, c, status, out, err, out == expected, "tests/install/places.expected")


def after_consumer_pkg_config(r, c, status, out, err):
    ran_ok(r, c, status, out, err, os.access(r.path("places"), os.X_OK),
           "built with pkg-config")
    places_match(r, "./places examples/ejudge/site-config.xml",
                 *r.run("./places examples/ejudge/site-config.xml"))


def after_table(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           "Status:" not in out.split("\n\n")[0] and "Riverside Coders" in out
           and "Finished" in out and not err,
           "the table of the finished contest, status 200, nothing on the error stream")


def after_best_per_organization(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           "Status:" not in out.split("\n\n")[0] and "Riverside Coders" in out
           and "Off By One" in out and "Null Pointers" not in out
           and "Segfault Saints" not in out and "Riverside State University" in out and not err,
           "the best team of each organization, with its organization, status 200")


def after_source(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           "Status:" not in out.split("\n\n")[0] and "<pre>" in out and "main(void)" in out,
           "the source of submission 2, status 200")


def file_starts(r, name, start):
    try:
        return open(r.path(name), encoding="utf-8").read().startswith(start)
    except OSError:
        return False


def wrote(name, start):
    def after(r, c, status, out, err):
        ran_ok(r, c, status, out, err, file_starts(r, name, start), "%s written" % name)
    return after


def after_import_run(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           file_starts(r, "runlog.xml", "<?xml") and file_starts(r, "langs.cfg", "[language]")
           and file_starts(r, "names.txt", "800 "), "runlog.xml, langs.cfg and names.txt")


def after_import_check(r, c, status, out, err):
    ran_ok(r, c, status, out, err, out == "" and err == "", "silent: ejudge would take it all")


def after_a2enmod(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           os.path.exists(os.path.join(r.apache, "mods-enabled/cgid.load")),
           "cgid enabled in the scratch Apache root")


def after_apache_conf(r, c, status, out, err):
    ran_ok(r, c, status, out, err,
           os.path.exists(os.path.join(r.apache, "conf-enabled/qor-standings.conf")),
           "the README's configuration enabled in the scratch Apache root")


def after_apache_test(r, c, status, out, err):
    # AH00558 (no ServerName) is what a fresh Debian Apache always says
    words = [l for l in (out + err).split("\n") if l.strip() and "AH00558" not in l]
    ran_ok(r, c, status, out, err, words == ["Syntax OK"],
           "Syntax OK, no other word (no repeated ScriptAlias, AH00671)")


# Commands that are checked and not run.

def checked(reason, tool, paths=(), globs=()):
    """tool: the program that must be installed, "" for none."""
    def after(r, c, status, out, err):
        name = tool
        problems = []
        if subprocess.run(["sh", "-n", "-c", c]).returncode != 0:
            problems.append("does not parse")
        if name and not r.tool(name):
            problems.append("%s is not installed" % name)
        for p in paths:
            where = r.installed(p) if p.startswith("/usr/") else p
            if not os.path.exists(where):
                problems.append("%s is missing" % where)
        for g in globs:
            if len(glob.glob(r.path(g))) != 1:
                problems.append("%s matches %d files" % (g, len(glob.glob(r.path(g)))))
        check(not problems, "%s: checked, not run (%s)%s" % (
            c, reason, "; " + ", ".join(problems) if problems else ""))
    return after


def apache_config_written(r):
    """What sudoedit does in the README: the ```apache block, as the file."""
    block = apache_block(os.path.join(r.src, "README.md"))
    if not check(block is not None, "README.md has one ```apache block"):
        return
    target = os.path.join(r.apache, "conf-available/qor-standings.conf")
    with open(target, "w", encoding="utf-8") as f:
        f.write(block)
    if r.user:
        os.chown(target, r.user.pw_uid, r.user.pw_gid)


def sudoedit_apache(r, c, status, out, err):
    apache_config_written(r)
    checked("sudo's editor: the test writes the README's lines there", tool="")(
        r, c, status, out, err)


ROOT = "needs root"

# (pattern of the command without its comment, how: "run", "as" (run in another
# form, given), or "check"; what it leaves)
RULES = [
    (r"sh scripts/demo\.sh", "run", after_demo),
    (r"sh scripts/test\.sh", "check",
     checked("the suite itself, which runs this test", tool="sh")),
    (r"build/release/converter/logbridge examples/contest\.xml \| build/release/filter/runlist",
     "run", after_pipeline),
    (r'cmake --build --preset release -j "\$\(nproc\)"', "run", after_release_build),
    (r"sudo cmake --install build/release",
     "as cmake --install build/release --prefix {prefix}", after_install),
    (r"\(cd build/release && cpack -G DEB\)", "run", after_cpack),
    (r"sudo apt install \./build/release/qor_\*\.deb \./build/release/libqor-dev_\*\.deb",
     "check", checked(ROOT + "; the packages are installed by install/package", tool="apt",
                      globs=("build/release/qor_*.deb", "build/release/libqor-dev_*.deb"))),
    (r"logbridge examples/contest\.xml \| runlist", "run", after_pipeline),
    (r"man logbridge", "run", after_man),
    (r"cmake -S examples/consumer -B build/places && cmake --build build/places", "run",
     after_consumer_cmake),
    (r"build/places/places examples/ejudge/site-config\.xml", "run", places_match),
    (r"c\+\+ -std=c\+\+17 examples/consumer/places\.cpp \$\(pkg-config --cflags --libs qor_lib\)"
     r" -o places", "run", after_consumer_pkg_config),
    (r"QOR_LIB_CONFIG=examples/ejudge/site-config\.xml QUERY_STRING=contest=1 "
     r"build/release/standings/standings", "run", after_table),
    (r"QOR_LIB_CONFIG=examples/ejudge/site-config\.xml QUERY_STRING=submit=2 PATH_INFO=/1 "
     r"build/release/standings/standings", "run", after_source),
    (r"QOR_LIB_CONFIG=examples/ejudge/site-config\.xml "
     r"QUERY_STRING='contest=1&best_per_organization=1' build/release/standings/standings", "run",
     after_best_per_organization),
    (r"logbridge contest\.xml > runlog\.xml", "run", wrote("runlog.xml", "<?xml")),
    (r"logbridge -n names\.txt -l contest\.xml > runlog\.xml", "run", wrote("names.txt", "800 ")),
    (r"logbridge -r 'team%d' -e contest\.xml > runlog\.xml", "run",
     wrote("runlog.xml", "<?xml")),
    (r"logbridge -t -s 20\.12\.2026,10:00:00 contest\.xml > log\.ts", "run",
     wrote("log.ts", "@")),
    (r"logbridge -m langs\.txt -M langs\.cfg contest\.xml > runlog\.xml", "run",
     wrote("langs.cfg", "[language]")),
    (r"logbridge -j -l -n names\.txt -s 20\.12\.2026,10:00:00 -m langs\.txt -M langs\.cfg "
     r"contest\.xml > runlog\.xml", "run", after_import_run),
    (r"tests/converter/ejudge_import_check\.py runlog\.xml langs\.cfg", "run",
     after_import_check),
    (r"sudo install -D -m 644 /usr/share/qor/site-config\.example\.xml /etc/qor/config\.xml",
     "check", checked(ROOT, tool="install", paths=("/usr/share/qor/site-config.example.xml",))),
    (r"sudoedit /etc/qor/config\.xml", "check", checked("sudo's editor; as root, any editor", tool="")),
    (r"sudo apt install (lighttpd|apache2-utils|apache2|varnish)", "check",
     checked(ROOT, tool="apt")),
    (r"sudo cp /usr/share/qor/varnish-standings\.vcl /etc/varnish/default\.vcl", "check",
     checked(ROOT + "; standings/cache_load runs the shipped file under varnishd", tool="cp",
             paths=("/usr/share/qor/varnish-standings.vcl",))),
    (r"sudo systemctl restart varnish", "check",
     checked(ROOT + "; standings/cache_load starts varnishd itself", tool="")),
    (r"sudo -u www-data QOR_LIB_CONFIG=/etc/qor/config\.xml\s+/usr/lib/cgi-bin/standings "
     r"--publish /var/www/standings --watch &", "check",
     checked(ROOT + "; standings/publish runs --publish and --watch on the test site",
             tool="", paths=("/usr/lib/cgi-bin/standings",))),
    (r"sudo cp /usr/share/qor/lighttpd-standings\.conf "
     r"/etc/lighttpd/conf-available/50-qor-standings\.conf", "check",
     checked(ROOT, tool="cp", paths=("/usr/share/qor/lighttpd-standings.conf",
                                     "/etc/lighttpd/conf-available"))),
    (r"sudo lighty-enable-mod qor-standings", "check", checked(ROOT, tool="lighty-enable-mod")),
    (r"sudo service (lighttpd force-reload|apache2 reload)", "check",
     checked(ROOT, tool="service")),
    (r"curl http://localhost/cgi-bin/standings", "check",
     checked("the machine's own server on port 80; standings/e2e serves the shipped "
             "configuration on a port of its own", tool="curl")),
    (r"sudo htpasswd -c -B /etc/qor/jury\.htpasswd chief", "check",
     checked(ROOT + "; asks for a password", tool="htpasswd")),
    (r"sudo chown root:www-data /etc/qor/jury\.htpasswd && sudo chmod 640 /etc/qor/jury\.htpasswd",
     "check", checked(ROOT, tool="chown")),
    (r"curl -u chief https://contest\.example\.org/cgi-bin/standings/2\?view=jury", "check",
     checked("a site's address; standings/e2e asks its own server the jury's view",
             tool="curl")),
    (r"curl -u chief https://contest\.example\.org/cgi-bin/standings/jury/api/contests/2/"
     r"judgements", "check",
     checked("a site's address; standings/e2e reads the jury's API through its own server",
             tool="curl")),
    (r"sudo a2enmod cgid", "as a2enmod cgid", after_a2enmod),
    (r"sudoedit /etc/apache2/conf-available/qor-standings\.conf", "check", sudoedit_apache),
    (r"sudo a2enconf qor-standings", "as a2enconf -q qor-standings", after_apache_conf),
    (r"sudo apache2ctl -t && sudo service apache2 reload", "as apache2ctl -t",
     after_apache_test),
]


def find_rule(command):
    plain = strip_comment(command)
    found = [rule for rule in RULES if re.fullmatch(rule[0], plain)]
    return found[0] if len(found) == 1 else None


def transcript(r, line, body):
    """Runs the "$ " commands of a transcript and compares the lines shown."""
    steps = []
    for text in body:
        if text.startswith("$ "):
            steps.append((text[2:], []))
        elif steps:
            steps[-1][1].append(text)
    for command, shown in steps:
        status, out, err = r.run(command)
        got = out.rstrip("\n").split("\n") if out else []
        pattern = "".join(r"(?:.*\n)*?" if s == "..." else re.escape(s) + r"\n" for s in shown)
        good = status == 0 and re.fullmatch(pattern, "".join(l + "\n" for l in got)) is not None
        check(good, "README line %d: $ %s: the output shown" % (line, command))
        if not good:
            show(out, err)


def set_up(r):
    os.makedirs(r.root)
    os.makedirs(r.home)
    os.makedirs(r.prefix)
    ignore = shutil.ignore_patterns(".git")
    for name in os.listdir(r.src):
        if name in ("build", ".git"):
            continue
        from_path = os.path.join(r.src, name)
        if os.path.isdir(from_path):
            shutil.copytree(from_path, os.path.join(r.root, name), ignore=ignore, symlinks=True)
        else:
            shutil.copy2(from_path, r.root)
    # The user's own files that the logbridge examples name.
    shutil.copy(os.path.join(r.src, "examples/contest.xml"), r.path("contest.xml"))
    with open(r.path("langs.txt"), "w") as f:
        f.write("g++;1;.cpp\n")
    # A scratch Apache root, as Debian installs it, for the Apache set-up.
    # Its envvars put the server's run, lock and log folders in the scratch root.
    if os.path.isdir("/etc/apache2"):
        shutil.copytree("/etc/apache2", r.apache, symlinks=True)
        with open(os.path.join(r.apache, "envvars"), "a") as f:
            for name in ("RUN", "LOCK", "LOG"):
                os.makedirs(os.path.join(r.apache, name.lower()))
                f.write("export APACHE_%s_DIR=%s/%s\n" % (name, r.apache, name.lower()))
            f.write("export APACHE_PID_FILE=%s/run/apache2.pid\n" % r.apache)
            # and the server runs as the ordinary user that runs the commands
            user = r.user or pwd.getpwuid(os.geteuid())
            f.write("export APACHE_RUN_USER=%s\n" % user.pw_name)
            f.write("export APACHE_RUN_GROUP=%s\n" % grp.getgrgid(user.pw_gid).gr_name)
    if r.user:
        for top in (r.root, r.home, r.prefix, r.apache):
            for dirpath, dirnames, filenames in os.walk(top):
                for n in [dirpath] + [os.path.join(dirpath, x) for x in dirnames + filenames]:
                    os.lchown(n, r.user.pw_uid, r.user.pw_gid)
        os.chmod(r.scratch, 0o755)


def package_lists(src):
    """The packages scripts/install-deps.sh installs, and those the README's
    first paragraph says the two commands install."""
    script = open(os.path.join(src, "scripts/install-deps.sh"), encoding="utf-8").read()
    installed = set()
    for value in re.findall(r'^\s*packages="([^"]*)"', script, re.M):
        installed.update(w for w in value.split() if w != "$packages")
    readme = open(os.path.join(src, "README.md"), encoding="utf-8").read()
    listed = re.search(r"install what a fresh Debian machine lacks \((.*?)\) with `apt-get`",
                       readme, re.S)
    return installed, set(re.findall(r"`([^`]+)`", listed.group(1)) if listed else [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    src = os.path.abspath(args.source_dir)
    scratch = tempfile.mkdtemp(prefix="qor-readme-")
    r = Runner(src, scratch)
    installed, listed = package_lists(src)
    check(installed and installed == listed,
          "the README lists the packages scripts/install-deps.sh installs%s" % (
              "" if installed == listed else ": the script's alone: %s; the README's alone: %s" % (
                  " ".join(sorted(installed - listed)), " ".join(sorted(listed - installed)))))
    try:
        set_up(r)
        print("running the README's commands in %s as %s" % (
            r.root, r.user.pw_name if r.user else pwd.getpwuid(os.geteuid()).pw_name), flush=True)
        for line, body in read_blocks(os.path.join(src, "README.md")):
            if block_kind(body) == "transcript":
                transcript(r, line, body)
                continue
            for command in commands_of(body):
                rule = find_rule(command)
                if not check(rule is not None,
                             "README line %d: a rule of this test for: %s" % (line, command)):
                    continue
                _, how, after = rule
                if how == "check":
                    after(r, command, 0, "", "")
                    continue
                to_run = strip_comment(command) if how == "run" else \
                    how[len("as "):].format(prefix=shlex.quote(r.prefix))
                after(r, command, *r.run(to_run))
    finally:
        if os.environ.get("KEEP_README_DIR") == "1":
            print("kept " + scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
