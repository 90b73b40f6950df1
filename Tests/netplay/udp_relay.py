#!/usr/bin/env python3
"""A UDP relay for one client: what arrives on LISTEN_PORT goes to TARGET_PORT on
loopback and back, each datagram held DELAY_MS +- JITTER_MS. Runs until killed."""
import heapq
import random
import select
import socket
import sys
import time

listen_port, target_port, delay_ms, jitter_ms = (int(a) for a in sys.argv[1:5])
front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
front.bind(("127.0.0.1", listen_port))
back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
back.bind(("127.0.0.1", 0))
client = None
pending = []  # (due, order, socket, data, address)
order = 0
rng = random.Random(7)

while True:
    now = time.monotonic()
    while pending and pending[0][0] <= now:
        _, _, sock, data, address = heapq.heappop(pending)
        sock.sendto(data, address)
    wait = max(0.0, pending[0][0] - now) if pending else 0.05
    ready, _, _ = select.select([front, back], [], [], min(wait, 0.05))
    for sock in ready:
        data, address = sock.recvfrom(65536)
        due = time.monotonic() + (delay_ms + rng.uniform(-jitter_ms, jitter_ms)) / 1000.0
        order += 1
        if sock is front:
            client = address
            heapq.heappush(pending, (due, order, back, data, ("127.0.0.1", target_port)))
        elif client is not None:
            heapq.heappush(pending, (due, order, front, data, client))
