#!/usr/bin/python3
"""A loopback stand-in for the web platform's REST API, for the tests.

Every test talks to it under a path prefix of its own (for example
http://127.0.0.1:PORT/MySuite.MyTest-1/heartbeat/ping), so tests running in
parallel neither see each other's requests nor take each other's replies.

Platform calls. Unless a reply is scripted for it, a request gets the
platform's ordinary answer: GET .../heartbeat/ping gives
{"status":"success","request_logs":false}; GET .../pricing/bulk?filename=N
gives {"status":"success","url":"<this server><prefix>/_upload/N"}; PUT to
such an upload address gives an empty 200; any other GET gives
{"status":"success","data":[]} and any other method {"status":"success"}.
Every reply carries "X-RateLimit-Remaining: 100" unless a script says
otherwise.

Control API (JSON bodies):
  POST /_control/script   {"method": "GET", "path": "/prefix/heartbeat/ping",
                           "replies": [{"status": 200, "headers": {"Retry-After": "3",
                           "X-RateLimit-Remaining": null}, "body": "...",
                           "body_base64": "..."}]}
      Queues replies for that method and path. A path with a query matches
      only that query; a path without one matches any query. Each reply is
      used once, in order; a header given as null is left out.
  GET  /_control/log?prefix=/prefix
      {"requests": [{"method", "path", "headers": [[name, value], ...],
      "body_base64"}]} for every request whose path starts with the prefix,
      in the order they arrived.
  GET  /_control/ping     {"status":"ok"}
"""

import argparse
import base64
import collections
import json
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
SCRIPTS = collections.defaultdict(collections.deque)  # (method, path[?query]) -> replies
REQUESTS = []  # every platform request, in order


def default_reply(server_url, method, path, query):
    status, headers, body = 200, {}, None
    params = urllib.parse.parse_qs(query)
    if method == "GET" and path.endswith("/heartbeat/ping"):
        body = {"status": "success", "request_logs": False}
    elif method == "GET" and path.endswith("/pricing/bulk") and "filename" in params:
        prefix = path[: -len("/pricing/bulk")]
        name = urllib.parse.quote(params["filename"][0], safe="")
        body = {"status": "success", "url": server_url + prefix + "/_upload/" + name}
    elif method == "PUT" and "/_upload/" in path:
        body = ""
    elif method == "GET":
        body = {"status": "success", "data": []}
    else:
        body = {"status": "success"}
    if not isinstance(body, str):
        body = json.dumps(body, separators=(",", ":"))
    return {"status": status, "headers": headers, "body": body}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RestStandIn/1.0"

    def log_message(self, fmt, *args):  # keep the test output quiet
        pass

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _send(self, status, headers, body_bytes):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body_bytes)))
        self.end_headers()
        self.wfile.write(body_bytes)

    def _send_json(self, obj, status=200):
        self._send(status, [("Content-Type", "application/json")], json.dumps(obj).encode())

    def _control(self, method, path, query, body):
        if method == "GET" and path == "/_control/ping":
            return self._send_json({"status": "ok"})
        if method == "POST" and path == "/_control/script":
            spec = json.loads(body.decode("utf-8"))
            with LOCK:
                SCRIPTS[(spec["method"].upper(), spec["path"])].extend(spec["replies"])
            return self._send_json({"status": "ok"})
        if method == "GET" and path == "/_control/log":
            prefix = urllib.parse.parse_qs(query).get("prefix", [""])[0]
            with LOCK:
                found = [r for r in REQUESTS if r["path"].startswith(prefix)]
            return self._send_json({"requests": found})
        return self._send_json({"status": "error", "message": "unknown control call"}, 404)

    def _handle(self):
        method = self.command.upper()
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        body = self._body()
        if path.startswith("/_control/"):
            return self._control(method, path, query, body)

        with LOCK:
            REQUESTS.append({
                "method": method,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_base64": base64.b64encode(body).decode("ascii"),
            })
            reply = None
            for key in ((method, path + "?" + query), (method, path)):
                queue = SCRIPTS.get(key)
                if queue:
                    reply = queue.popleft()
                    break
        if reply is None:
            reply = default_reply(self.server.url, method, path, query)

        headers = {"Content-Type": "application/json", "X-RateLimit-Remaining": "100"}
        headers.update(reply.get("headers") or {})
        if "body_base64" in reply:
            payload = base64.b64decode(reply["body_base64"])
        else:
            payload = reply.get("body", "").encode("utf-8")
        self._send(int(reply.get("status", 200)),
                   [(k, v) for k, v in headers.items() if v is not None], payload)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = _handle


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.url = "http://127.0.0.1:%d" % args.port
    server.serve_forever()


if __name__ == "__main__":
    main()
