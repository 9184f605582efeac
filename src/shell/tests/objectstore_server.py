#!/usr/bin/python3
"""A stand-in object store for the upload tests, on 127.0.0.1.

serve KEY_ID SECRET DIR [--tls CERT KEY] [--hold]
    Answers signed PUTs: recomputes Content-MD5 and the request signature
    from what arrived, answers 400 InvalidDigest or 403
    SignatureDoesNotMatch on a mismatch, else keeps the body as DIR/<key>
    and answers 200. --hold accepts connections and never answers.
    Prints the port it listens on as the first line of standard output.
sign
    Reads a request as JSON on standard input (verb, content_md5,
    content_type, date, headers [[name, value]...], bucket, key, key_id,
    secret) and prints its Authorization value.
"""
import base64
import hashlib
import hmac
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse


def string_to_sign(verb, content_md5, content_type, date, headers, bucket, key):
    oss = sorted((name.strip().lower(), value.strip()) for name, value in headers
                 if name.strip().lower().startswith("x-oss-"))
    text = "\n".join([verb, content_md5, content_type, date]) + "\n"
    text += "".join("%s:%s\n" % pair for pair in oss)
    return text + "/%s/%s" % (bucket, key)


def authorization(key_id, secret, text):
    digest = hmac.new(secret.encode(), text.encode(), hashlib.sha1).digest()
    return "OSS %s:%s" % (key_id, base64.b64encode(digest).decode())


def error(code):
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%s</Code>"
            "<Message>refused by the test store</Message></Error>" % code).encode()


def make_handler(key_id, secret, directory):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def answer(self, status, body=b""):
            self.send_response(status)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_PUT(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            md5 = base64.b64encode(hashlib.md5(body).digest()).decode()
            if self.headers.get("Content-MD5", "") != md5:
                return self.answer(400, error("InvalidDigest"))
            bucket = self.headers.get("Host", "").split(":")[0].split(".")[0]
            key = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path[1:])
            text = string_to_sign("PUT", md5, self.headers.get("Content-Type", ""),
                                  self.headers.get("Date", ""), self.headers.items(),
                                  bucket, key)
            if self.headers.get("Authorization", "") != authorization(key_id, secret, text):
                return self.answer(403, error("SignatureDoesNotMatch"))
            path = os.path.join(directory, bucket, key)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(body)
            self.answer(200)

        def log_message(self, fmt, *args):
            sys.stderr.write("store: " + fmt % args + "\n")

    return Handler


class HoldingHandler(http.server.BaseHTTPRequestHandler):
    def handle(self):
        time.sleep(3600)


def serve(args):
    key_id, secret, directory = args[0], args[1], args[2]
    handler = HoldingHandler if "--hold" in args else make_handler(key_id, secret, directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if "--tls" in args:
        at = args.index("--tls")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[at + 1], args[at + 2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    # Ends with the test: standard input closes when the test process does.
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


def sign():
    request = json.load(sys.stdin)
    text = string_to_sign(request["verb"], request["content_md5"], request["content_type"],
                          request["date"], request["headers"], request["bucket"], request["key"])
    print(authorization(request["key_id"], request["secret"], text))


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2:])
    else:
        sign()
