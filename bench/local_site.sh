# SPDX-License-Identifier: GPL-3.0-or-later
# The generated local site of the crawl benchmarks, served on 127.0.0.1. Sourced by them:
#   make_local_site DIR       writes 1000 pages and 200 MIDI files into DIR
#   serve_local_site DIR WORK [CONF]
#                             serves DIR on a free port with nginx (python3's http.server where
#                             nginx is missing), its files in WORK, CONF added to nginx's server
#                             block; sets site_url, site_log (one line per request: with nginx,
#                             the time, the URI, the status, the connection's number and the
#                             request's number on it) and site_server_pid
#   stop_local_site           ends the server

# Page i links to pages 2i+1 and 2i+2 (a binary tree over every page) and, below 200, to
# MIDI file i: each a MIDI file of 32 bytes (header chunk, and a track holding only its
# sequence number i), so that no two are alike.
make_local_site() {
  mkdir -p "$1"
  python3 - "$1" 1000 200 <<'PY'
import os, sys
site, pages, midis = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def midi(number):
    return (b"MThd" + bytes([0, 0, 0, 6, 0, 0, 0, 1, 0, 96]) +
            b"MTrk" + bytes([0, 0, 0, 10, 0, 0xFF, 0x00, 2, number >> 8, number & 0xFF, 0, 0xFF, 0x2F, 0]))
for i in range(pages):
    links = [f'<a href="p{c}.html">Page {c}</a>' for c in (2 * i + 1, 2 * i + 2) if c < pages]
    if i < midis:
        links.append(f'<a href="m{i}.mid">Song {i}</a>')
    body = "<html><body>\n" + "\n".join(links) + "\n" + "<p>text</p>\n" * 40 + "</body></html>\n"
    with open(os.path.join(site, f"p{i}.html"), "w") as page:
        page.write(body)
for i in range(midis):
    with open(os.path.join(site, f"m{i}.mid"), "wb") as song:
        song.write(midi(i))
PY
}

serve_local_site() {
  local site=$1 work=$2 conf=${3:-} port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  site_url="http://127.0.0.1:$port"
  site_log="$work/access.log"
  : > "$site_log"
  if command -v nginx >/dev/null; then
    # nginx's workers drop root for nobody, who must be able to read the site.
    chmod a+rx "$work" "$site"
    cat > "$work/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 64; }
http {
  types { text/html html htm; audio/midi mid; image/gif gif; }
  log_format requests '\$msec \$request_uri \$status \$connection \$connection_requests';
  access_log $site_log requests;
  client_body_temp_path $work/client-body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  # The server's own caps out of the way: a connection ends when its client ends it.
  keepalive_requests 100000;
  keepalive_timeout 120s;
  server { listen 127.0.0.1:$port; root $site; $conf }
}
EOF
    nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
  else
    python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" 2> "$site_log" >/dev/null &
  fi
  site_server_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "local_site: the server on port $port did not start" >&2
  return 1
}

stop_local_site() {
  if [[ -n "${site_server_pid:-}" ]]; then
    kill "$site_server_pid" 2>/dev/null || true
    wait "$site_server_pid" 2>/dev/null || true
    site_server_pid=
  fi
}
