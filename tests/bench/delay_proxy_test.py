#!/usr/bin/env python3
"""Runs bench/delay_proxy.py in front of an echo server on loopback."""

import os
import socket
import subprocess
import sys
import threading
import time
import unittest

PROXY = None


def echo_server():
    """An echo server on a free loopback port; returns the port."""
    listener = socket.create_server(("127.0.0.1", 0))

    def echo(conn):
        with conn:
            while True:
                data = conn.recv(65536)
                if not data:
                    return
                conn.sendall(data)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=echo, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


class Proxy:
    def __init__(self, delay_ms, target_port, *extra):
        self.proc = subprocess.Popen(
            [sys.executable, PROXY, "--delay", str(delay_ms), "--target-port", str(target_port), *extra],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("listening on 127.0.0.1:"):
            raise AssertionError("proxy did not start: %r" % line)
        self.port = int(line.rsplit(":", 1)[1])

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return s

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=10)
        self.proc.stdout.close()


def recv_exactly(sock, n):
    got = bytearray()
    while len(got) < n:
        data = sock.recv(n - len(got))
        if not data:
            break
        got += data
    return bytes(got)


class DelayProxyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.echo_port = echo_server()

    def start(self, delay_ms, *extra):
        proxy = Proxy(delay_ms, self.echo_port, *extra)
        self.addCleanup(proxy.stop)
        return proxy

    def test_each_round_trip_takes_twice_the_delay(self):
        for delay_ms in (0.5, 1, 20):
            with self.subTest(delay_ms=delay_ms):
                with self.start(delay_ms).connect() as s:
                    for i in range(10):
                        t0 = time.monotonic()
                        s.sendall(b"ping %d" % i)
                        self.assertEqual(recv_exactly(s, len(b"ping %d" % i)), b"ping %d" % i)
                        self.assertGreaterEqual(time.monotonic() - t0, 2 * delay_ms / 1000.0)

    def test_chunks_in_flight_overlap_and_keep_their_order(self):
        # 40 messages 5 ms apart through 50 ms each way: about 0.3 s when
        # they overlap, at least 4 s if each waited for the one before.
        with self.start(50).connect() as s:
            t0 = time.monotonic()
            for i in range(40):
                s.sendall(b"%04d" % i)
                time.sleep(0.005)
            self.assertEqual(recv_exactly(s, 160), b"".join(b"%04d" % i for i in range(40)))
            self.assertLess(time.monotonic() - t0, 2.0)

    def test_bulk_data_arrives_whole_and_end_of_stream_passes(self):
        payload = os.urandom(4 << 20)
        with self.start(1).connect() as s:
            got, errors = bytearray(), []

            def read_to_end():
                try:
                    while data := s.recv(65536):
                        got.extend(data)
                except OSError as e:
                    errors.append(e)

            reader = threading.Thread(target=read_to_end)
            reader.start()
            s.sendall(payload)
            s.shutdown(socket.SHUT_WR)
            reader.join(timeout=60)
            self.assertFalse(reader.is_alive())
            self.assertEqual(errors, [])
            self.assertEqual(bytes(got), payload)

    def test_connections_beyond_the_limit_are_closed(self):
        proxy = self.start(0, "--max-connections", "1")
        with proxy.connect() as first, proxy.connect() as second:
            first.sendall(b"a")
            self.assertEqual(recv_exactly(first, 1), b"a")
            self.assertEqual(second.recv(1), b"")

    def test_stops_by_itself(self):
        proxy = self.start(0, "--max-seconds", "0.3")
        self.assertEqual(proxy.proc.wait(timeout=10), 0)

    def test_refuses_bad_arguments(self):
        for args in (["--target-host", "192.0.2.1"], ["--listen-host", "0.0.0.0"],
                     ["--delay", "-1"], ["--target-port", "0"], ["--target-port", "70000"]):
            with self.subTest(args=args):
                argv = [sys.executable, PROXY, "--delay", "1", "--target-port", str(self.echo_port)] + args
                r = subprocess.run(argv, capture_output=True, text=True, timeout=10)
                self.assertEqual(r.returncode, 2)
                self.assertIn("delay_proxy.py: error:", r.stderr)
                self.assertEqual(r.stdout, "")


if __name__ == "__main__":
    PROXY = sys.argv.pop(1)
    unittest.main()
