#!/usr/bin/env bash
# Made the stand-in's certificates in this folder, once, with the openssl command line tool:
#   ca.pem      a self-signed authority that only the tests trust (GpStandIn::TrustTestAuthority)
#   server.pem  the stand-in's certificate for 127.0.0.1 and localhost, issued by that authority
#   server.key  its private key
# Both are valid until the end of 2125. The authority's own key was thrown away, so that nothing
# else can ever be issued in its name; running this again makes a new pair of both.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=$(( ( $(date -u -d 2125-12-31 +%s) - $(date -u +%s) ) / 86400 ))

openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -sha256 -days "$days" -subj "/CN=Vemitra stand-in test authority" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem

openssl ecparam -name prime256v1 -genkey -noout | openssl pkcs8 -topk8 -nocrypt -out server.key
openssl req -new -key server.key -subj "/CN=127.0.0.1" -out "$work/server.csr"
cat > "$work/server.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
openssl x509 -req -in "$work/server.csr" -CA ca.pem -CAkey "$work/ca.key" -CAcreateserial \
  -CAserial "$work/ca.srl" -sha256 -days "$days" -extfile "$work/server.ext" -out server.pem
