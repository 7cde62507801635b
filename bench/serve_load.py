#!/usr/bin/env python3
"""Load on one route of a running `vorlane serve`, from this machine only.

  bench/serve_load.py PORT [--path /api/board] [--requests N] [--concurrency C]

Sends exactly N requests to 127.0.0.1:PORT over C keep-alive connections
at once and prints the requests per second and the 50th and 99th
percentile latencies. Exits 1 on any error or any reply other than 200.
"""
import argparse
import http.client
import statistics
import sys
import threading
import time


def worker(port, path, count, latencies, errors):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        for _ in range(count):
            start = time.perf_counter()
            conn.request("GET", path, headers={"Host": f"127.0.0.1:{port}"})
            reply = conn.getresponse()
            body = reply.read()
            latencies.append(time.perf_counter() - start)
            if reply.status != 200 or not body:
                errors.append(f"status {reply.status}")
    except Exception as e:  # a refused or dropped connection is an error too
        errors.append(repr(e))
    finally:
        conn.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("port", type=int)
    ap.add_argument("--path", default="/api/board")
    ap.add_argument("--requests", type=int, default=400)
    ap.add_argument("--concurrency", type=int, default=8)
    args = ap.parse_args()

    per = [args.requests // args.concurrency] * args.concurrency
    for i in range(args.requests % args.concurrency):
        per[i] += 1
    latencies, errors = [], []
    threads = [threading.Thread(target=worker, args=(args.port, args.path, n, latencies, errors))
               for n in per if n > 0]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.perf_counter() - start

    if errors:
        print(f"{len(errors)} errors, first: {errors[0]}", file=sys.stderr)
        sys.exit(1)
    if len(latencies) != args.requests:
        print(f"{len(latencies)} of {args.requests} requests answered", file=sys.stderr)
        sys.exit(1)
    cuts = statistics.quantiles(latencies, n=100, method="inclusive")
    print(f"{args.path}: {args.requests} requests, concurrency {args.concurrency}: "
          f"{args.requests / elapsed:.1f} requests/s, "
          f"p50 {cuts[49] * 1000:.1f} ms, p99 {cuts[98] * 1000:.1f} ms")


if __name__ == "__main__":
    main()
