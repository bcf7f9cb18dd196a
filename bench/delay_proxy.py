#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A TCP proxy on 127.0.0.1 (or another loopback address) that delays every byte by DELAY
seconds in each direction, and a new connection by one round trip (2 × DELAY, as its
handshake would take), so that a server on 127.0.0.1 looks as far away as a real one.

Usage: delay_proxy.py LISTEN_PORT TARGET_PORT DELAY [LISTEN_ADDRESS]
"""
import asyncio
import sys

listen_port, target_port, delay = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
listen_address = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"


async def forward(reader, writer):
    """Copies reader to writer, each chunk DELAY after it arrived, keeping their order."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def receive():
        while True:
            data = await reader.read(65536)
            await queue.put((loop.time() + delay, data))
            if not data:
                return

    async def send():
        while True:
            due, data = await queue.get()
            await asyncio.sleep(max(0.0, due - loop.time()))
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    await asyncio.gather(receive(), send())


async def serve(client_reader, client_writer):
    await asyncio.sleep(2 * delay)
    writers = [client_writer]
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
        writers.append(server_writer)
        await asyncio.gather(forward(client_reader, server_writer),
                             forward(server_reader, client_writer))
    except (ConnectionError, OSError):
        pass
    finally:
        for writer in writers:
            writer.close()


async def main():
    server = await asyncio.start_server(serve, listen_address, listen_port)
    async with server:
        await server.serve_forever()


asyncio.run(main())
