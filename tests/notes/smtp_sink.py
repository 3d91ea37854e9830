#!/usr/bin/python3
"""A loopback SMTP server for the notes tests (Debian's python3-aiosmtpd).

Every message it accepts is written to the folder given as NNN.eml (the data as received) and NNN.json (the
envelope: sender, recipients, and the login used, if any). Modes: plain, implicit TLS (--tls) or STARTTLS
required (--starttls). With --login USER:PASSWORD it accepts only that login; the password is checked here and
only whether it matched is recorded. Prints READY when it listens, then serves until stdin closes.
"""

import argparse
import json
import os
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Sink:
    def __init__(self, folder, session_logins):
        self.folder = folder
        self.count = 0
        self.session_logins = session_logins

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%03d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        login = self.session_logins.get(id(session))
        with open(base + ".json.part", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos, "login": login,
                       "tls": server.transport.get_extra_info("ssl_object") is not None}, f)
        os.rename(base + ".json.part", base + ".json")
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--starttls", action="store_true")
    parser.add_argument("--login")
    parser.add_argument("--plain-auth-ok", action="store_true")
    args = parser.parse_args()

    logins = {}
    expected = tuple(args.login.split(":", 1)) if args.login else None

    def authenticate(server, session, envelope, mechanism, auth_data):
        user = auth_data.login.decode()
        ok = expected is not None and (user, auth_data.password.decode()) == expected
        if ok:
            logins[id(session)] = user
        return AuthResult(success=ok, handled=False)

    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    # With TLS from the first byte aiosmtpd does not count the connection as TLS for AUTH; it is, so AUTH is
    # offered there as it is after STARTTLS.
    require_tls = not (args.plain_auth_ok or args.tls)
    kwargs = dict(authenticator=authenticate, auth_require_tls=require_tls, auth_required=bool(expected))
    if args.starttls:
        kwargs.update(tls_context=context, require_starttls=True)
    controller = Controller(Sink(args.folder, logins), hostname="127.0.0.1", port=args.port,
                            ssl_context=context if args.tls else None, server_hostname="localhost", **kwargs)
    controller.start()
    print("READY", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
