#!/usr/bin/env python3
"""The stand-in for the culture look-up service. It serves on free loopback ports for as long as COMMAND runs, and
exits with COMMAND's code. COMMAND finds the ports in its environment and steers the service through LookupService.h.

usage: lookup-service.py SIGNERS-FOLDER COMMAND [ARGUMENT...]
"""

import base64
import collections
import gzip
import hashlib
import http.client
import http.server
import json
import os
import re
import signal
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import threading
import time
import types
import urllib.parse

LOOKUP_PATH = "/lookup/Culturesku"
# The hour runs from 00 to 11 in both halves of the day.
REQUEST_DATE = re.compile(r"(\d\d)/(\d\d)/(\d{4}) (0\d|1[01])(:\d\d:\d\d\.000) ([AP]M)")
# Application data, of which 64 bytes are to follow.
TLS_RECORD_START = b"\x17\x03\x03\x00\x40"
# Between two bytes of a body that trickles in.
TRICKLE_PAUSE = 0.05

Reply = collections.namedtuple("Reply", "status delivery held body headers", defaults=("plain", False, b"", ()))


def token_is_valid(method, headers, app_key, secret):
    date = REQUEST_DATE.fullmatch(headers.get("RequestDate", ""))
    if not date or headers.get("AppKey") != app_key:
        return False
    month, day, year, hour, rest, half = date.groups()
    time = f"{year}/{month}/{day} {int(hour) + (12 if half == 'PM' else 0):02}{rest}"
    signed = headers.get("MachineName", "") + time + headers.get("IPAddress", "") + app_key + secret + method + "1"
    return headers.get("VerificationToken") == base64.b64encode(hashlib.sha256(signed.encode()).digest()).decode()


def parse_reply(status, delivery, held, has_body, body, *headers):
    return Reply(int(status), delivery.decode(), held == b"1", body if has_body == b"1" else None,
                 tuple(zip(headers[::2], headers[1::2])))


def encode_reply(reply):
    """The reply's bytes: those to send at once, and those to send one at a time."""
    headers, body = list(reply.headers), reply.body
    if reply.delivery == "raw":
        return body, b""

    if reply.delivery == "chunked":
        size = len(body) // 3 + 1
        chunks = [body[at:at + size] for at in range(0, len(body), size)] + [b""]
        body = b"".join(b"%x\r\n%s\r\n" % (len(chunk), chunk) for chunk in chunks)
        headers.append((b"Transfer-Encoding", b"chunked"))
    elif reply.delivery == "until-close":
        headers.append((b"Connection", b"close"))
    else:
        if reply.delivery == "gzip":
            body = gzip.compress(body)
            headers.append((b"Content-Encoding", b"gzip"))
        missing = 100 if reply.delivery == "short-body" else 0
        headers.append((b"Content-Length", b"%d" % (len(body) + missing)))

    reason = http.client.responses.get(reply.status, "Unknown").encode()
    lines = [b"HTTP/1.1 %d %s" % (reply.status, reason)] + [b"%s: %s" % header for header in headers]
    head = b"\r\n".join(lines) + b"\r\n\r\n"
    return (head, body) if reply.delivery == "trickle" else (head + body, b"")


class Service:
    """What all connections share. Every method needs `changed` held. Those named on_* are the control commands: they
    take the command's fields as bytes and may return the fields of an answer."""

    def __init__(self):
        self.changed = threading.Condition()
        self.connections = set()
        self.culture = b""
        self.releases = 0
        with self.changed:
            self.on_reset(b"", b"")

    def answer(self, listener, method, target, headers, body):
        valid = token_is_valid(method, headers, self.app_key, self.secret)
        texts = [method, target, *(text for header in headers.items() for text in header)]
        self.requests.append([listener.encode(), b"%d" % valid, body, *(text.encode("latin-1") for text in texts)])
        self.changed.notify_all()
        if method == "CONNECT":
            return None

        is_lookup = urllib.parse.urlsplit(target).path == LOOKUP_PATH
        if is_lookup and not valid:
            return Reply(403)
        reply = self.script.popleft() if self.script else self.standing_reply
        if reply is None:
            reply = Reply(200, body=None) if is_lookup else Reply(404)
        if reply.held:
            releases = self.releases
            self.changed.wait_for(lambda: self.releases != releases)
        return reply._replace(body=self.culture) if reply.body is None else reply

    def on_reset(self, app_key, secret):
        self.app_key, self.secret = app_key.decode(), secret.decode()
        self.tls_connections = 0
        for connection in self.connections:
            try:
                # The plain socket's shutdown: the TLS state belongs to the connection's own thread.
                socket.socket.shutdown(connection, socket.SHUT_RDWR)
            except OSError:
                pass
        self.on_clear_script()
        self.on_clear_requests()
        self.on_release()

    def on_culture(self, code, lcid, language, domain, sku, swap):
        self.culture = json.dumps({
            "SkuInfo": {"Sku": sku.decode()},
            "CultureInfo": {"Code": code.decode(), "Lcid": int(lcid), "Language": language.decode(),
                            "Domain": domain.decode(), "SiteId": 1},
            "SwapCultureSku": swap == b"1",
            "Status": "Success",
            "StatusCode": 200,
            "BusinessRules": [{"Code": "Region", "Information": "Chosen by the client's address", "RuleType": 1}],
        }).encode()

    def on_script(self, times, *reply):
        self.script.extend([parse_reply(*reply)] * int(times))

    def on_script_always(self, *reply):
        self.standing_reply = parse_reply(*reply)

    def on_clear_script(self):
        self.script = collections.deque()
        self.standing_reply = None

    def on_release(self):
        self.releases += 1
        self.changed.notify_all()

    def on_requests(self):
        return [pack(request) for request in self.requests]

    def on_clear_requests(self):
        self.requests = []

    def on_wait(self, count, milliseconds):
        return [b"%d" % self.changed.wait_for(lambda: len(self.requests) >= int(count), int(milliseconds) / 1000)]

    def on_tls_connections(self):
        return [b"%d" % self.tls_connections]


service = Service()
listeners = {}


def pack(fields):
    return b"".join(struct.pack("<I", len(field)) + field for field in fields)


def unpack(message):
    at = 0
    while at < len(message):
        (size,) = struct.unpack_from("<I", message, at)
        yield message[at + 4:at + 4 + size]
        at += 4 + size


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        while size := self.rfile.read(4):
            command, *fields = unpack(self.rfile.read(*struct.unpack("<I", size)))
            with service.changed:
                answer = getattr(service, "on_" + command.decode())(*fields)
            self.wfile.write(pack([pack(answer or [])]))


class HttpHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        if self.server.tls:
            self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        with service.changed:
            service.connections.add(self.request)
            service.tls_connections += self.server.name == "secure"
        super().setup()

    def finish(self):
        with service.changed:
            service.connections.discard(self.request)
        super().finish()
        if self.server.tls:
            # Without the closing alert a client can't tell the end of a body from a broken connection.
            self.request.setblocking(False)
            with self.request:
                self.request.unwrap()

    def answer(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with service.changed:
            return service.answer(self.server.name, self.command, self.path, self.headers, body)

    def drop(self):
        # A client may take a close between two records for an empty reply, but never one in the middle of a record.
        if self.server.tls:
            socket.socket.sendall(self.request, TLS_RECORD_START)
        socket.socket.shutdown(self.request, socket.SHUT_RDWR)

    def do_GET(self):
        reply = self.answer()
        self.close_connection |= reply.delivery not in ("plain", "chunked", "gzip", "trickle")
        if reply.delivery == "dropped":
            self.drop()
            return
        at_once, one_at_a_time = encode_reply(reply)
        self.wfile.write(at_once)
        for byte in one_at_a_time:
            time.sleep(TRICKLE_PAUSE)
            self.wfile.write(bytes([byte]))

    do_POST = do_GET

    def do_CONNECT(self):
        # No tunnel is dug and no name resolved: the proxy answers itself, as the listener with that port would.
        self.answer()
        self.close_connection = True
        port = self.path.rpartition(":")[2]
        target = next((listener for listener in listeners.values() if listener.tls and listener.port == port), None)
        if not target or self.server.name != "proxy":
            self.wfile.write(encode_reply(Reply(502))[0])
            return
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
        HttpHandler(self.request, self.client_address, types.SimpleNamespace(name="proxy", tls=target.tls))

    def log_message(self, *_):
        pass


class Listener(socketserver.ThreadingTCPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, name, handler, certificate=None):
        super().__init__(("127.0.0.1", 0), handler)
        self.name, self.port, self.tls = name, str(self.server_address[1]), None
        if certificate:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(certificate + ".pem", certificate + ".key")

    def finish_request(self, request, client_address):
        request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            super().finish_request(request, client_address)
        except OSError:
            pass  # Clients hang up, and refuse the untrusted certificate.


def main(signers, *command):
    environment = dict(os.environ)
    for listener in (Listener("secure", HttpHandler, os.path.join(signers, "localhost")),
                     Listener("untrusted", HttpHandler, os.path.join(signers, "untrusted-localhost")),
                     Listener("plain", HttpHandler),
                     Listener("proxy", HttpHandler),
                     Listener("control", ControlHandler)):
        listeners[listener.name] = listener
        environment[f"LOOKUP_{listener.name.upper()}_PORT"] = listener.port
        threading.Thread(target=listener.serve_forever, args=(None,), daemon=True).start()

    with subprocess.Popen(command, env=environment) as child:
        for number in (signal.SIGINT, signal.SIGTERM):
            signal.signal(number, lambda received, _: child.send_signal(received))
        code = child.wait()
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]) if len(sys.argv) > 2 else __doc__)
