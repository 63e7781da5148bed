"""Runs the scenarios of bench/scan_vs_qstat (start it through that script,
which installs qstat, time and python3 and raises the descriptor limit).

Each scenario serves N Quake III servers with vltr-sim (30% dead, 20-80 ms
reply delay, a master per game), then times a full refresh by valtorin-query
and the same scan by qstat under /usr/bin/time -v. Figures only: slow runs
never make it exit non-zero; a broken set-up does."""

import argparse
import heapq
import json
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BIN = os.path.join(REPO, "build-bench", "bin")
Q3_GAME = 2  # the game table's index of Quake III Arena

# qstat's built-in q3s type asks "getinfo", which the simulated servers (like
# our scan) do not answer: these types send "getstatus", the request our scan
# sends, and take the list from the same master.
QSTAT_CFG = r"""gametype Q3GS new extend Q3S
    name = Quake III Arena (getstatus)
    default port = 27960
    template var = QUAKE3GS
    game rule = gamename
    status packet = \377\377\377\377getstatus\n
end

gametype Q3GM new extend Q3M
    name = Quake III Master (getstatus servers)
    default port = 27950
    template var = QUAKE3GSMASTER
    master protocol = 68
    master for gametype = Q3GS
end
"""

# Worker-thread scenarios, name: (size key, threads, pause ms)
SCENARIOS = {
    "a": ("n", 32, 100),
    "b": ("n", 256, 100),
    "c": ("n", 256, 0),
    "d": ("big", 32, 100),
    "e": ("big", 256, 0),
}

# In-flight scenarios, name: (size key, --rate or None for the default); each
# refreshes twice with the same user folder (the second knows the dead servers).
INFLIGHT_SCENARIOS = {
    "f": ("n", None),
    "g": ("n", 20000),
    "h": ("big", None),
}
DEFAULT_RATE = 2000  # the ScanRate default

# The slow line: N servers behind a 10 Mbit/s loopback, inside a network
# namespace of its own (unshare -n), for both engines and qstat.
SLOW_LINE = "s"
SLOW_LINE_QDISC = ["tc", "qdisc", "add", "dev", "lo", "root", "tbf", "rate", "10mbit", "burst", "32kbit",
                   "latency", "100ms"]


class SetupError(Exception):
    pass


def log(text):
    print(text, flush=True)


def parse_args():
    p = argparse.ArgumentParser(
        prog="bench/scan_vs_qstat",
        description="Time a Quake III refresh by valtorin-query against qstat on simulated servers.",
        epilog="Scenarios: a = N servers, 32 threads, pause 100; b = N, 256 threads, pause 100; "
        "c = N, 256 threads, pause 0; d = BIG, 32 threads, pause 100; e = BIG, 256 threads, pause 0; "
        "in flight, two refreshes each: f = N at the default rate; g = N at --rate 20000; "
        "h = BIG at the default rate; s = N behind a 10 Mbit/s loopback in a network namespace "
        "(both engines twice, qstat once; needs unshare and tc).",
    )
    p.add_argument("--bin", help="folder holding vltr-sim and valtorin-query (skips the build)")
    p.add_argument("--no-build", action="store_true",
                   help="use the binaries already in build-bench/bin (also: VLTR_BENCH_NO_BUILD=1)")
    p.add_argument("--servers", "-n", type=int, default=5000, help="N (default 5000)")
    p.add_argument("--big", type=int, default=20000, help="BIG (default 20000)")
    p.add_argument("--scenarios", default="a,b,c,d,e,f,g,h",
                   help="which to run, e.g. a or a,f (default all)")
    p.add_argument("--quick", action="store_true", help="smoke run: scenario a with N=500")
    p.add_argument("--timeout-ms", type=int, default=1000, help="per-server time-out, both tools (default 1000)")
    p.add_argument("--seed", type=int, default=1, help="simulator seed (default 1)")
    p.add_argument("--no-qstat", action="store_true", help="time valtorin-query only")
    p.add_argument("--qstat-sendinterval", type=int, default=None,
                   help="qstat -sendinterval in ms (default: qstat's own, 5)")
    p.add_argument("--keep", action="store_true", help="keep the work folder (outputs, manifests)")
    p.add_argument("--json-out", help="also write the figures to this file as JSON")
    p.add_argument("--inside-namespace", action="store_true", help=argparse.SUPPRESS)
    args = p.parse_args()
    if args.quick:
        args.servers = 500
        args.scenarios = "a"
    names = [s.strip() for s in args.scenarios.split(",") if s.strip()]
    for s in names:
        if s not in SCENARIOS and s not in INFLIGHT_SCENARIOS and s != SLOW_LINE:
            p.error("unknown scenario '%s' (a..h, s)" % s)
    args.scenario_names = names
    if args.servers < 1 or args.big < 1 or args.timeout_ms < 1:
        p.error("sizes and time-out must be positive")
    return args


def find_binaries(args):
    if args.bin:
        bindir = os.path.abspath(args.bin)
    else:
        bindir = DEFAULT_BIN
        skip = args.no_build or os.environ.get("VLTR_BENCH_NO_BUILD", "") not in ("", "0")
        if not skip:
            log("building into build-bench (scripts/build build-bench -DVLTR_WITH_BENCH=ON) ...")
            env = dict(os.environ)
            env.setdefault("VLTR_BUILD_TARGETS", "vltr-sim valtorin-query")
            r = subprocess.run([os.path.join(REPO, "scripts", "build"), "build-bench", "-DVLTR_WITH_BENCH=ON"],
                               cwd=REPO, env=env)
            if r.returncode != 0:
                raise SetupError("the build failed")
    sim = os.path.join(bindir, "vltr-sim")
    query = os.path.join(bindir, "valtorin-query")
    for b in (sim, query):
        if not os.access(b, os.X_OK):
            raise SetupError("no executable %s (build first or pass --bin DIR)" % b)
    qstat = shutil.which("quakestat") or shutil.which("qstat")
    if not args.no_qstat and not qstat:
        raise SetupError("qstat is not installed")
    if not os.access("/usr/bin/time", os.X_OK):
        raise SetupError("/usr/bin/time is not installed")
    return sim, query, qstat


def raise_descriptor_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != hard:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        except (ValueError, OSError):
            pass
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


def sim_descriptors(servers):
    # What vltr-sim asks for with masters: one per server, 16 of its own, and
    # 9 masters plus 64 for the HTTP side.
    return servers + 16 + 9 + 64


# Addresses per port where the servers share sockets (vltr-sim --shared-ports).
SHARED_SPREAD = 64


class Sim:
    """One vltr-sim process and its manifest."""

    # The descriptor limit of this process; beyond it the servers share sockets.
    fd_limit = None

    def __init__(self, binary, servers, seed, workdir, lifetime):
        self.manifest_path = os.path.join(workdir, "manifest-%d.txt" % servers)
        self.err_path = os.path.join(workdir, "sim-%d.err" % servers)
        cmd = [binary, "--servers", "q3=%d" % servers, "--dead", "0.3", "--delay", "20-80", "--masters",
               "--seed", str(seed), "--brief-manifest", "--manifest", self.manifest_path,
               "--lifetime", str(lifetime)]
        self.shared = Sim.fd_limit is not None and sim_descriptors(servers) > Sim.fd_limit
        if self.shared:
            # One socket per port for 64 loopback addresses.
            cmd += ["--shared-ports", "--spread", str(SHARED_SPREAD)]
        self.cmd = cmd
        self.err = open(self.err_path, "w")
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=self.err)
        deadline = time.time() + 120
        line = b""
        while time.time() < deadline:
            ready, _, _ = select.select([self.proc.stdout], [], [], 1.0)
            if ready:
                line = self.proc.stdout.readline()
                if line.strip() == b"ready" or not line:
                    break
            elif self.proc.poll() is not None:
                break
        if line.strip() != b"ready":
            self.stop()
            raise SetupError("vltr-sim did not start: " + open(self.err_path).read().strip())
        self.servers = {}  # (address, port) -> (state, delay_ms)
        self.order = []    # (address, port) in manifest order
        self.master_port = None
        with open(self.manifest_path) as f:
            for raw in f:
                fields = raw.rstrip("\n").split("\t")
                if fields[0] == "server" and int(fields[1]) == Q3_GAME:
                    key = (fields[4], int(fields[5]))
                    self.servers[key] = (fields[6], int(fields[7]))
                    self.order.append(key)
                elif fields[0] == "master" and int(fields[1]) == Q3_GAME:
                    self.master_port = int(fields[3])
        if self.master_port is None or len(self.servers) != servers:
            self.stop()
            raise SetupError("the manifest lacks the q3 master or servers")
        self.alive = sum(1 for s, _ in self.servers.values() if s != "dead")

    def late_ms_by_server(self):
        """How late each server's latest reply left (ms), as vltr-sim wrote it
        on the last SIGUSR1."""
        late = {}
        try:
            with open(self.manifest_path + ".late") as f:
                for raw in f:
                    address, port, us = raw.split("\t")
                    late[(address, int(port))] = int(us) / 1000.0
        except (OSError, ValueError):
            pass
        return late

    def lateness(self):
        """How late the simulator's delayed replies left since the last call
        (vltr-sim prints it on SIGUSR1), or None."""
        if self.proc.poll() is not None:
            return None
        self.proc.send_signal(signal.SIGUSR1)
        deadline = time.time() + 5
        while time.time() < deadline:
            time.sleep(0.1)
            lines = [l for l in open(self.err_path) if l.startswith("vltr-sim: replies ")]
            if len(lines) > getattr(self, "_lateness_seen", 0):
                self._lateness_seen = len(lines)
                return lines[-1][len("vltr-sim: replies "):].strip()
        return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.err.close()


def read_time_v(path):
    """Wall seconds, user+sys CPU seconds and peak RSS (KiB) from time -v."""
    text = open(path).read()

    def field(label):
        m = re.search(re.escape(label) + r".*?:\s*([0-9:.]+)\s*$", text, re.M)
        if not m:
            raise SetupError("no '%s' in %s" % (label, path))
        return m.group(1)

    wall = 0.0
    for part in field("Elapsed (wall clock) time").split(":"):
        wall = wall * 60 + float(part)
    cpu = float(field("User time (seconds)")) + float(field("System time (seconds)"))
    rss = int(field("Maximum resident set size (kbytes)"))
    return wall, cpu, rss


def run_ours(query, sim, tuning, timeout_ms, workdir, tag, user=None):
    """One refresh; `tuning` is the engine's part of the command line. A
    given `user` folder is reused (what the earlier refresh learnt stays)."""
    if user is None:
        user = os.path.join(workdir, "user-" + tag)
        os.makedirs(user)
    env = dict(os.environ)
    env["VALTORIN_USER_DIR"] = user + "/"
    env["VALTORIN_COMMON_DIR"] = user + "/common/"
    out_path = os.path.join(workdir, "ours-%s.json" % tag)
    time_path = os.path.join(workdir, "ours-%s.time" % tag)
    err_path = os.path.join(workdir, "ours-%s.err" % tag)
    cmd = ["/usr/bin/time", "-v", "-o", time_path, query, "--game", "q3", "--refresh",
           "--master", "127.0.0.1:%d" % sim.master_port] + tuning + [
           "--timeout-ms", str(timeout_ms), "--json"]
    with open(out_path, "w") as out, open(err_path, "w") as err:
        rc = subprocess.run(cmd, stdout=out, stderr=err, env=env).returncode
    try:
        doc = json.load(open(out_path))
        summary = doc["summary"]
    except (ValueError, KeyError) as e:
        raise SetupError("valtorin-query (exit %d) printed no summary: %s; see %s" % (rc, e, err_path))
    wall, cpu, rss = read_time_v(time_path)
    order = [(s["szAddress"], s["nPort"]) for s in doc["servers"]]
    # Reported ping minus the simulator's configured delay, per answered live server.
    ping_by_server = {key: s["dwPing"] - sim.servers[key][1] for s, key in zip(doc["servers"], order)
                      if s.get("bAnswered") and key in sim.servers and sim.servers[key][0] != "dead"}
    ping_errors = sorted(ping_by_server.values())
    return {
        "exit": rc,
        "wall_s": wall,
        "cpu_s": cpu,
        "rss_kb": rss,
        "servers": summary["servers"],
        "answered": summary["answered"],
        "dead": summary["dead"],
        "wall_ms": summary["wall_ms"],
        "scan_ms": summary["scan_ms"],
        "master_ms": summary["wall_ms"] - summary["scan_ms"],
        "sent": summary.get("sent"),
        "recovered": summary.get("recovered"),
        "unmatched": summary.get("unmatched"),
        "end_rate": summary.get("rate"),
        "ping_p50": percentile(ping_errors, 50),
        "ping_p99": percentile(ping_errors, 99),
        "ping_by_server": sorted(ping_by_server.items()),  # pairs: the keys are tuples
        "order": order,
        "user": user,
        "refreshes": doc.get("refreshes", [summary]),
    }


def percentile(ordered, p):
    if not ordered:
        return None
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def thread_tuning(threads, pause):
    return ["--engine", "threads", "--threads", str(threads), "--pause-ms", str(pause)]


def inflight_tuning(rate):
    return ["--engine", "inflight"] + (["--rate", str(rate)] if rate else [])


def list_schedule_bound(order, sim, threads, pause, timeout_ms):
    """Makespan (ms) of greedy list scheduling in queue order: a free worker
    takes the next server; a server costs its reply delay (alive) or the
    time-out (dead), plus the pause."""
    workers = [0] * max(1, min(threads, len(order)))
    unknown = 0
    for key in order:
        entry = sim.servers.get(key)
        if entry is None:
            unknown += 1
            continue
        state, delay = entry
        cost = (timeout_ms if state == "dead" else delay) + pause
        heapq.heappush(workers, heapq.heappop(workers) + cost)
    return max(workers), unknown


def run_qstat(qstat, sim, threads, timeout_ms, workdir, tag, sendinterval):
    cfg = os.path.join(workdir, "qstat.cfg")
    if not os.path.exists(cfg):
        with open(cfg, "w") as f:
            f.write(QSTAT_CFG)
    # With one try qstat gives up two intervals after its packet (measured:
    # -retry 1 -interval 0.5 ends a dead server after 1.0 s).
    interval = "%g" % (timeout_ms / 2000.0)
    base = [qstat, "-cfg", cfg, "-nh", "-raw", ",", "-maxsim", str(threads), "-retry", "1",
            "-interval", interval]
    if sendinterval is not None:
        base += ["-sendinterval", str(sendinterval)]

    def once(extra, name):
        out_path = os.path.join(workdir, "qstat-%s-%s.txt" % (tag, name))
        time_path = os.path.join(workdir, "qstat-%s-%s.time" % (tag, name))
        with open(out_path, "w") as out, open(os.path.join(workdir, "qstat-%s-%s.err" % (tag, name)), "w") as err:
            subprocess.run(["/usr/bin/time", "-v", "-o", time_path] + base + extra, stdout=out, stderr=err)
        listed = None
        answered = 0
        seen = set()
        for line in open(out_path):
            fields = line.rstrip("\n").split(",")
            if fields[0] == "Q3GM" and len(fields) >= 3 and fields[2].isdigit():
                listed = int(fields[2])
            elif fields[0] == "Q3GS" and len(fields) >= 3:
                seen.add(fields[1])
                if fields[2] not in ("TIMEOUT", "DOWN", "ERROR", "HOSTNOTFOUND", "SYSERROR"):
                    answered += 1
        wall, cpu, rss = read_time_v(time_path)
        return {"wall_s": wall, "cpu_s": cpu, "rss_kb": rss, "listed": listed, "queried": len(seen),
                "answered": answered, "source": name, "cmd": " ".join(base + extra)}

    result = once(["-q3gm", "127.0.0.1:%d" % sim.master_port], "master")
    if not result["listed"]:
        # The master did not answer qstat's request: the same servers from a file.
        list_path = os.path.join(workdir, "servers-%d.txt" % len(sim.order))
        with open(list_path, "w") as f:
            for address, port in sim.order:
                f.write("Q3GS %s:%d\n" % (address, port))
        result = once(["-f", list_path], "file")
    return result


def fmt(v, spec):
    return "-" if v is None else format(v, spec)


def main():
    args = parse_args()
    try:
        sim_bin, query_bin, qstat_bin = find_binaries(args)
    except SetupError as e:
        log("scan_vs_qstat: " + str(e))
        return 1
    fd_limit = raise_descriptor_limit()

    sizes = {"n": args.servers, "big": args.big}
    notes = []
    if args.inside_namespace:
        return run_slow_line(sim_bin, query_bin, qstat_bin, args)
    size_keys = {(SCENARIOS.get(name) or INFLIGHT_SCENARIOS.get(name) or ("n",))[0]
                 for name in args.scenario_names}
    Sim.fd_limit = fd_limit
    for key in sorted(size_keys):
        if sim_descriptors(sizes[key]) > fd_limit:
            notes.append("N=%d needs %d descriptors at one socket per server but the hard limit here is %d: "
                         "its simulator serves %d addresses per port (--shared-ports)"
                         % (sizes[key], sim_descriptors(sizes[key]), fd_limit, SHARED_SPREAD))

    workdir = tempfile.mkdtemp(prefix="scan_vs_qstat-")
    log("work folder: %s" % workdir)
    log("load average at start: %.2f %.2f %.2f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))
    for n in notes:
        log("note: " + n)
    if not args.no_qstat:
        log("qstat: %s, getstatus request via -cfg (its built-in q3s sends getinfo), -retry 1, "
            "-interval %g, -sendinterval %s" % (qstat_bin, args.timeout_ms / 2000.0,
                                                 args.qstat_sendinterval if args.qstat_sendinterval is not None
                                                 else "default (5 ms)"))

    rows = []
    inflight_rows = []
    base_rss = {}
    qstat_cache = {}
    sims = {}
    try:
        for name in args.scenario_names:
            if name == SLOW_LINE:
                start_slow_line(sim_bin, args, sizes["n"])
                continue
            if name in INFLIGHT_SCENARIOS:
                inflight_rows += run_inflight_scenario(name, sizes, sims, base_rss, sim_bin, query_bin,
                                                       args, workdir)
                continue
            size_key, threads, pause = SCENARIOS[name]
            n = sizes[size_key]
            if threads not in base_rss:
                # As many servers as threads, so that every worker starts and
                # the base holds the threads' memory too.
                base_n = max(10, threads)
                log("[base] valtorin-query on %d servers, %d threads ..." % (base_n, threads))
                if base_n not in sims:
                    sims[base_n] = Sim(sim_bin, base_n, args.seed, workdir, 900 + base_n)
                base = run_ours(query_bin, sims[base_n], thread_tuning(threads, pause), args.timeout_ms,
                                workdir, "base-t%d" % threads)
                base_rss[threads] = (base_n, base["rss_kb"])
                log("[base] peak RSS %d KiB" % base["rss_kb"])
            if n not in sims:
                # Long enough for every run on it; stopped as soon as all are done.
                sims[n] = Sim(sim_bin, n, args.seed, workdir, min(86400, 900 + n))
            sim = sims[n]
            log("[%s] N=%d (%d alive), %d threads, pause %d ms: valtorin-query ..." % (name, n, sim.alive, threads, pause))
            ours = run_ours(query_bin, sim, thread_tuning(threads, pause), args.timeout_ms, workdir,
                            "%s-%d" % (name, n))
            bound_ms, unknown = list_schedule_bound(ours["order"], sim, threads, pause, args.timeout_ms)
            log("[%s]   ours: wall %.2f s (wall_ms %d = master %d + scan %d), answered %d/%d, cpu %.2f s, "
                "peak RSS %d KiB; bound %d ms" % (name, ours["wall_s"], ours["wall_ms"], ours["master_ms"],
                                                 ours["scan_ms"], ours["answered"], ours["servers"],
                                                 ours["cpu_s"], ours["rss_kb"], bound_ms))
            if unknown:
                log("[%s]   note: %d listed servers are not in the manifest" % (name, unknown))
            q = None
            if not args.no_qstat:
                key = (n, threads)
                if key not in qstat_cache:
                    log("[%s] qstat, -maxsim %d ..." % (name, threads))
                    qstat_cache[key] = run_qstat(qstat_bin, sim, threads, args.timeout_ms, workdir,
                                                 "%s-%d" % (name, n), args.qstat_sendinterval)
                    q = qstat_cache[key]
                    if q["source"] == "file":
                        log("[%s]   note: the master did not answer qstat; it read the list from a file" % name)
                    log("[%s]   qstat: wall %.2f s, answered %d/%d (master listed %s), cpu %.2f s, peak RSS %d KiB"
                        % (name, q["wall_s"], q["answered"], q["queried"], q["listed"], q["cpu_s"], q["rss_kb"]))
                else:
                    q = qstat_cache[key]
                    log("[%s]   qstat: same N and concurrency as an earlier scenario; its run is reused" % name)
            rows.append({"scenario": name, "n": n, "alive": sim.alive, "threads": threads, "pause": pause,
                         "bound_ms": bound_ms, "base_n": base_rss[threads][0], "base_rss_kb": base_rss[threads][1],
                         "ours": {k: v for k, v in ours.items() if k != "order"}, "qstat": q})
    except SetupError as e:
        log("scan_vs_qstat: " + str(e))
        return 1
    finally:
        for s in sims.values():
            s.stop()

    log("")
    log("load average at end: %.2f %.2f %.2f" % os.getloadavg())
    log("")
    if rows:
        print_thread_table(rows)
    return finish(args, notes, rows, inflight_rows, workdir)


def start_slow_line(sim_bin, args, n):
    """Runs this script again inside a new network namespace (scenario s)."""
    if not shutil.which("unshare") or not shutil.which("tc"):
        log("[s] skipped: unshare or tc (iproute2) is missing")
        return
    cmd = ["unshare", "-n", sys.executable, os.path.abspath(__file__), "--inside-namespace",
           "--bin", os.path.dirname(sim_bin), "--servers", str(n), "--timeout-ms", str(args.timeout_ms),
           "--seed", str(args.seed), "--scenarios", SLOW_LINE]
    if args.no_qstat:
        cmd.append("--no-qstat")
    if args.qstat_sendinterval is not None:
        cmd += ["--qstat-sendinterval", str(args.qstat_sendinterval)]
    r = subprocess.run(cmd)
    if r.returncode != 0:
        log("[s] the slow-line run failed (exit %d)" % r.returncode)


def run_slow_line(sim_bin, query_bin, qstat_bin, args):
    """Inside the namespace: loopback up and limited, then both engines twice and qstat once."""
    if subprocess.run(["ip", "link", "set", "lo", "up"]).returncode != 0:
        log("[s] cannot bring up the namespace's loopback")
        return 1
    if subprocess.run(SLOW_LINE_QDISC).returncode != 0:
        log("[s] tc/tbf is not permitted here: no slow-line figures")
        return 1
    n = args.servers
    workdir = tempfile.mkdtemp(prefix="scan_vs_qstat-slow-")
    log("[s] N=%d behind '%s'" % (n, " ".join(SLOW_LINE_QDISC)))
    sim = Sim(sim_bin, n, args.seed, workdir, min(86400, 900 + n))
    results = []
    try:
        for engine, tuning in (("in flight", inflight_tuning(None)), ("threads 256/0", thread_tuning(256, 0))):
            ours = run_ours(query_bin, sim, tuning + ["--repeat", "2"], args.timeout_ms, workdir,
                            "s-" + engine.split()[0])
            for run, refresh in zip(("first", "second"), ours["refreshes"]):
                results.append((engine, run, refresh["answered"], refresh["wall_ms"] / 1000.0,
                                refresh.get("recovered"), refresh.get("rate")))
        if not args.no_qstat:
            q = run_qstat(qstat_bin, sim, 256, args.timeout_ms, workdir, "s-%d" % n, args.qstat_sendinterval)
            results.append(("qstat -maxsim 256", "first", q["answered"], q["wall_s"], None, None))
    finally:
        sim.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    log("")
    log("slow line (10 Mbit/s loopback): N=%d, %d alive" % (n, sim.alive))
    head = "%-18s %-7s | %12s %8s | %8s %9s %8s"
    log(head % ("who", "run", "answered/ok", "share", "wall s", "recovered", "end rate"))
    for who, run, answered, wall, recovered, rate in results:
        log(head % (who, run, "%d/%d" % (answered, sim.alive), "%.1f%%" % (100.0 * answered / sim.alive),
                    "%.2f" % wall, fmt(recovered, "d"), fmt(rate, "d")))
    return 0


def print_thread_table(rows):
    log("valtorin-query, worker threads (wall from time -v; master = wall_ms - scan_ms;")
    log("  bound = list-scheduling makespan;")
    log("  KiB/sv>base = (peak RSS - peak RSS of a refresh of max(10, threads) servers) / extra servers)")
    head = "%-3s %6s %4s %5s | %8s %8s %8s %8s %10s | %12s | %9s %9s %11s"
    log(head % ("sc", "N", "thr", "pause", "wall s", "master s", "scan s", "bound s", "scan/bound",
                "answered/ok", "CPU ms/sv", "RSS MiB", "KiB/sv>base"))
    for r in rows:
        o = r["ours"]
        log(head % (r["scenario"], r["n"], r["threads"], r["pause"], "%.2f" % o["wall_s"],
                    "%.2f" % (o["master_ms"] / 1000.0), "%.2f" % (o["scan_ms"] / 1000.0),
                    "%.2f" % (r["bound_ms"] / 1000.0),
                    fmt(o["scan_ms"] / r["bound_ms"] if r["bound_ms"] else None, ".3f"),
                    "%d/%d" % (o["answered"], r["alive"]), "%.3f" % (1000.0 * o["cpu_s"] / r["n"]),
                    "%.1f" % (o["rss_kb"] / 1024.0),
                    fmt((o["rss_kb"] - r["base_rss_kb"]) / (r["n"] - r["base_n"]) if r["n"] > r["base_n"] else None,
                        ".2f")))


def run_inflight_scenario(name, sizes, sims, base_rss, sim_bin, query_bin, args, workdir):
    size_key, rate = INFLIGHT_SCENARIOS[name]
    n = sizes[size_key]
    if "inflight" not in base_rss:
        base_n = 10
        log("[base] valtorin-query in flight on %d servers ..." % base_n)
        if base_n not in sims:
            sims[base_n] = Sim(sim_bin, base_n, args.seed, workdir, 900 + base_n)
        base = run_ours(query_bin, sims[base_n], inflight_tuning(None), args.timeout_ms, workdir, "base-inflight")
        base_rss["inflight"] = (base_n, base["rss_kb"])
        log("[base] peak RSS %d KiB" % base["rss_kb"])
    if n not in sims:
        sims[n] = Sim(sim_bin, n, args.seed, workdir, min(86400, 900 + n))
    sim = sims[n]
    log("[%s] N=%d (%d alive), in flight, rate %s: two refreshes in one run ..." % (name, n, sim.alive, rate or "default"))
    sim.lateness()  # from here on
    ours = run_ours(query_bin, sim, inflight_tuning(rate) + ["--repeat", "2"], args.timeout_ms, workdir,
                    "%s-%d" % (name, n))
    log("[%s]   simulator, both refreshes: %s" % (name, sim.lateness() or "lateness unknown"))
    # Each server's latest reply answered the second refresh: its lateness
    # taken off its ping error leaves the scanner's own error.
    late = sim.late_ms_by_server()
    own = sorted(err - int(round(late[key])) for key, err in ours["ping_by_server"] if key in late)
    ours["ping_own_p50"] = percentile(own, 50)
    ours["ping_own_p99"] = percentile(own, 99)
    log("[%s]   ping error less the simulator's lateness (second refresh): p50 %s p99 %s ms"
        % (name, ours["ping_own_p50"], ours["ping_own_p99"]))
    rows = []
    for run, refresh in zip(("first", "second"), ours["refreshes"]):
        # The floor: every request at the configured rate, then the last one's time-out.
        floor_ms = 1000.0 * refresh["sent"] / (rate or DEFAULT_RATE) + args.timeout_ms if refresh["sent"] else None
        log("[%s]   %s: wall %d ms (master %d + scan %d ms), answered %d/%d, sent %d, recovered %d, "
            "unmatched %d, end rate %d, floor %s ms"
            % (name, run, refresh["wall_ms"], refresh["wall_ms"] - refresh["scan_ms"], refresh["scan_ms"],
               refresh["answered"], sim.alive, refresh["sent"], refresh["recovered"], refresh["unmatched"],
               refresh["rate"], fmt(floor_ms, ".0f")))
        rows.append({"scenario": name, "run": run, "n": n, "alive": sim.alive, "rate": rate or DEFAULT_RATE,
                     "floor_ms": floor_ms, "refresh": refresh})
    log("[%s]   both: cpu %.2f s, peak RSS %d KiB, ping error (second refresh) p50 %s p99 %s ms"
        % (name, ours["cpu_s"], ours["rss_kb"], ours["ping_p50"], ours["ping_p99"]))
    rows[-1]["process"] = {"cpu_s": ours["cpu_s"], "rss_kb": ours["rss_kb"], "ping_p50": ours["ping_p50"],
                           "ping_p99": ours["ping_p99"], "ping_own_p50": ours["ping_own_p50"],
                           "ping_own_p99": ours["ping_own_p99"], "base_n": base_rss["inflight"][0],
                           "base_rss_kb": base_rss["inflight"][1]}
    return rows


def print_inflight_table(rows):
    log("")
    log("valtorin-query, in flight, two refreshes per run (wall = the refresh's own wall_ms; floor =")
    log("  requests sent / rate + time-out; ping error = reported ping - configured delay of answered live")
    log("  servers after the second refresh; CPU per server over both refreshes; KiB/sv>base against a")
    log("  run on 10 servers)")
    head = "%-3s %6s %6s %6s | %7s %8s %7s %7s %10s | %12s %6s %5s %5s | %6s %6s | %9s %7s %11s"
    log(head % ("sc", "N", "run", "rate", "wall s", "master s", "scan s", "floor s", "scan/floor",
                "answered/ok", "sent", "recov", "unm", "ping50", "ping99", "CPU ms/sv", "RSS MiB",
                "KiB/sv>base"))
    for r in rows:
        o = r["refresh"]
        p = r.get("process")
        log(head % (r["scenario"], r["n"], r["run"], r["rate"], "%.2f" % (o["wall_ms"] / 1000.0),
                    "%.2f" % ((o["wall_ms"] - o["scan_ms"]) / 1000.0), "%.2f" % (o["scan_ms"] / 1000.0),
                    fmt(r["floor_ms"] / 1000.0 if r["floor_ms"] else None, ".2f"),
                    fmt(o["scan_ms"] / r["floor_ms"] if r["floor_ms"] else None, ".3f"),
                    "%d/%d" % (o["answered"], r["alive"]), o["sent"], o["recovered"], o["unmatched"],
                    fmt(p["ping_p50"] if p else None, "d"), fmt(p["ping_p99"] if p else None, "d"),
                    fmt(1000.0 * p["cpu_s"] / (2 * r["n"]) if p else None, ".3f"),
                    fmt(p["rss_kb"] / 1024.0 if p else None, ".1f"),
                    fmt((p["rss_kb"] - p["base_rss_kb"]) / (r["n"] - p["base_n"])
                        if p and r["n"] > p["base_n"] else None, ".2f")))


def print_qstat_table(rows):
    log("")
    log("qstat on the same servers (-maxsim = threads; no pause)")
    head = "%-3s %6s %4s | %8s %8s %12s %9s %9s | %14s %s"
    log(head % ("sc", "N", "thr", "wall s", "queried", "answered/ok", "CPU ms/sv", "RSS MiB",
                "ours/qstat wall", "list from"))
    for r in rows:
        q = r["qstat"]
        log(head % (r["scenario"], r["n"], r["threads"], "%.2f" % q["wall_s"], q["queried"],
                    "%d/%d" % (q["answered"], r["alive"]), "%.3f" % (1000.0 * q["cpu_s"] / r["n"]),
                    "%.1f" % (q["rss_kb"] / 1024.0),
                    fmt(r["ours"]["wall_s"] / q["wall_s"] if q["wall_s"] else None, ".2f"),
                    q["source"]))


def finish(args, notes, rows, inflight_rows, workdir):
    if inflight_rows:
        print_inflight_table(inflight_rows)
    if not args.no_qstat and rows:
        print_qstat_table(rows)
    for n in notes:
        log("note: " + n)
    if args.json_out:
        with open(args.json_out, "w") as f:
            json.dump({"notes": notes, "rows": rows, "inflight": inflight_rows}, f, indent=1)
    if args.keep:
        log("outputs kept in %s" % workdir)
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
