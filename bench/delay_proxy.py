#!/usr/bin/env python3
"""A network delay between a database client and its server, for the benchmark.

Listens on a loopback port, forwards every connection to a server's loopback
port, and holds each chunk of data for a set time in each direction before
passing it on, in order. Chunks in flight overlap, as on a real link: the
delay is latency, not a cap on throughput.

Usage: delay_proxy.py --delay MS --target-port PORT [--target-host HOST]
       [--listen-port PORT] [--listen-host HOST] [--max-seconds S]
       [--max-connections N]
Prints "listening on HOST:PORT" once it accepts connections (port 0 picks a
free one). It stops after --max-seconds, or when killed.
"""

import argparse
import ipaddress
import queue
import signal
import socket
import sys
import threading
import time

kChunkBytes = 65536
# Chunks held per direction; a full queue stops reading, so the sender's TCP
# window fills and a fast side cannot make the proxy hold unbounded data.
kQueuedChunks = 256
kMaxDelayMs = 10000.0


def is_loopback(host):
    try:
        infos = socket.getaddrinfo(host, None, proto=socket.IPPROTO_TCP)
    except socket.gaierror:
        return False
    return bool(infos) and all(ipaddress.ip_address(info[4][0]).is_loopback for info in infos)


def close_quietly(sock):
    # shutdown first: it wakes a thread blocked in recv on this socket,
    # which close alone does not.
    for end in (lambda: sock.shutdown(socket.SHUT_RDWR), sock.close):
        try:
            end()
        except OSError:
            pass


class Link:
    """One client connection and its server connection; closes both once."""

    def __init__(self, client, server, slots):
        self.client = client
        self.server = server
        self.slots = slots
        self.lock = threading.Lock()
        self.open_directions = 2
        self.closed = False

    def close(self):
        with self.lock:
            if self.closed:
                return
            self.closed = True
        close_quietly(self.client)
        close_quietly(self.server)
        self.slots.release()

    def direction_done(self):
        with self.lock:
            self.open_directions -= 1
            last = self.open_directions == 0
        if last:
            self.close()


def hand_over(link, chunks, item):
    while not link.closed:
        try:
            chunks.put(item, timeout=0.5)
            return True
        except queue.Full:
            pass
    return False


def take(link, chunks):
    while not link.closed:
        try:
            return chunks.get(timeout=0.5)
        except queue.Empty:
            pass
    return 0.0, None


def read_side(link, src, chunks, delay):
    try:
        while True:
            data = src.recv(kChunkBytes)
            if not hand_over(link, chunks, (time.monotonic() + delay, data)) or not data:
                return
    except OSError:
        # The link is gone (reset, or closed by the other direction).
        hand_over(link, chunks, (0.0, None))


def write_side(link, dst, chunks):
    try:
        while True:
            due, data = take(link, chunks)
            if data is None:
                link.close()
                return
            wait = due - time.monotonic()
            if wait > 0:
                # time.sleep waits with nanosecond resolution, where an event
                # loop's poll rounds a wait up to whole milliseconds.
                time.sleep(wait)
            if not data:
                dst.shutdown(socket.SHUT_WR)
                link.direction_done()
                return
            dst.sendall(data)
    except OSError:
        link.close()


def start_direction(link, src, dst, delay):
    chunks = queue.Queue(kQueuedChunks)
    for target, args in ((read_side, (link, src, chunks, delay)), (write_side, (link, dst, chunks))):
        threading.Thread(target=target, args=args, daemon=True).start()


def serve(args):
    delay = args.delay / 1000.0
    listener = socket.create_server((args.listen_host, args.listen_port))
    listener.settimeout(0.2)
    host, port = listener.getsockname()[:2]
    print("listening on %s:%d" % (host, port), flush=True)
    slots = threading.BoundedSemaphore(args.max_connections)
    stop_at = time.monotonic() + args.max_seconds
    while time.monotonic() < stop_at:
        try:
            client, _ = listener.accept()
        except socket.timeout:
            continue
        if not slots.acquire(blocking=False):
            print("delay_proxy: refused a connection: %d already open" % args.max_connections,
                  file=sys.stderr, flush=True)
            close_quietly(client)
            continue
        try:
            server = socket.create_connection((args.target_host, args.target_port), timeout=10)
            server.settimeout(None)
        except OSError as e:
            print("delay_proxy: cannot reach %s:%d: %s" % (args.target_host, args.target_port, e),
                  file=sys.stderr, flush=True)
            close_quietly(client)
            slots.release()
            continue
        client.settimeout(None)
        # Small messages go out at once: Nagle's wait would add its own delay.
        for s in (client, server):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        link = Link(client, server, slots)
        start_direction(link, client, server, delay)
        start_direction(link, server, client, delay)
    listener.close()
    return 0


def parse(argv):
    p = argparse.ArgumentParser(description="Forwards loopback TCP connections with a delay each way.")
    p.add_argument("--delay", type=float, required=True, help="milliseconds each chunk is held, each way")
    p.add_argument("--target-port", type=int, required=True)
    p.add_argument("--target-host", default="127.0.0.1")
    p.add_argument("--listen-port", type=int, default=0)
    p.add_argument("--listen-host", default="127.0.0.1")
    p.add_argument("--max-seconds", type=float, default=4 * 3600.0, help="lifetime, then it stops")
    p.add_argument("--max-connections", type=int, default=64)
    args = p.parse_args(argv)
    if not 0 <= args.delay <= kMaxDelayMs:
        p.error("--delay must be from 0 to %g milliseconds" % kMaxDelayMs)
    for name in ("target_port", "listen_port"):
        if not 0 <= getattr(args, name) <= 65535:
            p.error("--%s must be a port number" % name.replace("_", "-"))
    if args.target_port == 0:
        p.error("--target-port must be a port number")
    if args.max_seconds <= 0 or args.max_connections < 1:
        p.error("--max-seconds and --max-connections must be positive")
    # A benchmark tool, not a relay: it neither listens on nor reaches
    # anything beyond this machine.
    for name in ("listen_host", "target_host"):
        if not is_loopback(getattr(args, name)):
            p.error("--%s must be a loopback address" % name.replace("_", "-"))
    return args


def main(argv):
    args = parse(argv)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        return serve(args)
    except KeyboardInterrupt:
        return 0
    except OSError as e:
        print("delay_proxy: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
