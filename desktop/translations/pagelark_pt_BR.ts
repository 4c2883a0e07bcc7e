<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>TAboutBox</name>
    <message>
        <source>Copyright © %1 %2</source>
        <translation>Copyright © %1 %2</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Endereço da web</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logotipo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Closes the About box</source>
        <translation>Fecha a janela Sobre</translation>
    </message>
    <message>
        <source>Logo frame</source>
        <translation>Moldura do logotipo</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Exportar imagens JPG para arquivo PDF</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Unexpected error</source>
        <translation>Erro inesperado</translation>
    </message>
    <message>
        <source>Export JPG images to PDF file</source>
        <translation>Exportar imagens JPG para arquivo PDF</translation>
    </message>
</context>
<context>
    <name>TConversion</name>
    <message>
        <source>cancelled</source>
        <translation>cancelada</translation>
    </message>
    <message>
        <source>written</source>
        <translation>gravado</translation>
    </message>
    <message>
        <source>an empty name</source>
        <translation>um nome vazio</translation>
    </message>
    <message>
        <source>cannot be opened</source>
        <translation>não pode ser aberto</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>não é um arquivo comum</translation>
    </message>
    <message>
        <source>locked by another run</source>
        <translation>bloqueado por outra execução</translation>
    </message>
    <message>
        <source>not a JPEG file (it does not begin with FF D8)</source>
        <translation>não é um arquivo JPEG (não começa com FF D8)</translation>
    </message>
    <message>
        <source>no baseline or progressive frame header</source>
        <translation>sem cabeçalho de quadro básico ou progressivo</translation>
    </message>
    <message>
        <source>ends before its frame header</source>
        <translation>termina antes do seu cabeçalho de quadro</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>não pode ser lido</translation>
    </message>
    <message>
        <source>%1-bit samples; only 8-bit JPEGs can be placed</source>
        <translation>amostras de %1 bits; só JPEG de 8 bits podem ser inseridos</translation>
    </message>
    <message>
        <source>greyscale (1 component); placed only when greyscale JPEGs are accepted</source>
        <translation>tons de cinza (1 componente); inserido só quando JPEG em tons de cinza são aceitos</translation>
    </message>
    <message>
        <source>%1 colour components; only 3 (RGB), 4 (CMYK) or 1 (greyscale) can be placed</source>
        <translation>%1 componentes de cor; só 3 (RGB), 4 (CMYK) ou 1 (tons de cinza) podem ser inseridos</translation>
    </message>
    <message>
        <source>its frame header gives a width or height of 0</source>
        <translation>seu cabeçalho de quadro indica largura ou altura 0</translation>
    </message>
    <message>
        <source>changed since it was checked</source>
        <translation>alterado desde que foi verificado</translation>
    </message>
    <message>
        <source>no output file given</source>
        <translation>nenhum arquivo de saída informado</translation>
    </message>
    <message>
        <source>is one of the pictures</source>
        <extracomment>Said of the target PDF: it is one of the pictures of the list.</extracomment>
        <translation>é uma das imagens</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>é uma pasta</translation>
    </message>
    <message>
        <source>was replaced by another file while it was being opened</source>
        <translation>foi substituído por outro arquivo enquanto era aberto</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>não pode ser gravado</translation>
    </message>
    <message>
        <source>the document would pass 9,999,999,999 bytes, more than a PDF&apos;s cross-reference table can address</source>
        <translation>o documento passaria de 9.999.999.999 bytes, mais do que a tabela de referência cruzada de um PDF consegue endereçar</translation>
    </message>
    <message>
        <source>disk quota exceeded</source>
        <translation>cota de disco excedida</translation>
    </message>
    <message>
        <source>no space left on the device</source>
        <translation>sem espaço livre no dispositivo</translation>
    </message>
    <message>
        <source>the reader went away</source>
        <translation>o leitor foi embora</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>uma gravação falhou</translation>
    </message>
    <message>
        <source>could not be completed</source>
        <translation>não pôde ser concluído</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>memória insuficiente</translation>
    </message>
    <message>
        <source>its segments cannot be followed to its end, so its metadata cannot be left out</source>
        <translation>seus segmentos não podem ser seguidos até o fim, então seus metadados não podem ser omitidos</translation>
    </message>
    <message>
        <source>a CMYK picture needs its own usable colour profile in PDF/A</source>
        <translation>uma imagem CMYK precisa de um perfil de cor próprio utilizável em PDF/A</translation>
    </message>
    <message>
        <source>a page side below 3 units is not allowed in PDF/A</source>
        <translation>um lado de página abaixo de 3 unidades não é permitido em PDF/A</translation>
    </message>
    <message>
        <source>a page side above 14,400 units is not allowed in PDF/A</source>
        <translation>um lado de página acima de 14.400 unidades não é permitido em PDF/A</translation>
    </message>
    <message>
        <source>a picture of 2 GiB or more is not allowed in PDF/A</source>
        <translation>uma imagem de 2 GiB ou mais não é permitida em PDF/A</translation>
    </message>
    <message>
        <source>a PDF/A document needs at least one page</source>
        <translation>um documento PDF/A precisa de pelo menos uma página</translation>
    </message>
    <message>
        <source>more than 8,388,607 objects are not allowed in PDF/A</source>
        <translation>mais de 8.388.607 objetos não são permitidos em PDF/A</translation>
    </message>
    <message>
        <source>a document information text or page label prefix above 32,767 bytes is not allowed in PDF/A</source>
        <translation>um texto de informação do documento ou prefixo de rótulo de página acima de 32.767 bytes não é permitido em PDF/A</translation>
    </message>
    <message>
        <source>no EXIF orientation; placed as stored</source>
        <translation>sem orientação EXIF; inserida como está armazenada</translation>
    </message>
    <message>
        <source>invalid EXIF orientation; placed as stored</source>
        <translation>orientação EXIF inválida; inserida como está armazenada</translation>
    </message>
    <message>
        <source>embedded colour profile does not fit the picture; left out</source>
        <translation>o perfil de cor incorporado não corresponde à imagem; omitido</translation>
    </message>
    <message>
        <source>its resolution would make the page smaller than 3 points; one pixel per point</source>
        <translation>sua resolução deixaria a página menor que 3 pontos; um pixel por ponto</translation>
    </message>
    <message>
        <source>invalid EXIF date; no creation date written</source>
        <translation>data EXIF inválida; nenhuma data de criação gravada</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at least 3 points</source>
        <translation>os lados do papel devem ter pelo menos 3 pontos</translation>
    </message>
    <message>
        <source>the paper&apos;s sides must be at most 200 inches</source>
        <translation>os lados do papel devem ter no máximo 200 polegadas</translation>
    </message>
    <message>
        <source>the margin leaves less than 1 point for the picture</source>
        <translation>a margem deixa menos de 1 ponto para a imagem</translation>
    </message>
    <message>
        <source>the resolution must be from 1 to 1000000 dots per inch</source>
        <translation>a resolução deve ser de 1 a 1000000 pontos por polegada</translation>
    </message>
    <message>
        <source>is a list of names being read</source>
        <translation>é uma lista de nomes sendo lida</translation>
    </message>
    <message>
        <source>a damaged PNG file: its header is invalid</source>
        <translation>um arquivo PNG danificado: seu cabeçalho é inválido</translation>
    </message>
    <message>
        <source>a damaged PNG file: a chunk&apos;s checksum is wrong</source>
        <translation>um arquivo PNG danificado: a soma de verificação de um bloco está errada</translation>
    </message>
    <message>
        <source>a damaged PNG file: it ends before its end chunk</source>
        <translation>um arquivo PNG danificado: ele termina antes do seu bloco final</translation>
    </message>
    <message>
        <source>a damaged PNG file: its palette is missing or invalid</source>
        <translation>um arquivo PNG danificado: sua paleta está ausente ou é inválida</translation>
    </message>
    <message>
        <source>a damaged PNG file: its chunks are out of order</source>
        <translation>um arquivo PNG danificado: seus blocos estão fora de ordem</translation>
    </message>
    <message>
        <source>a PNG file with a critical chunk that this program does not know</source>
        <translation>um arquivo PNG com um bloco crítico que este programa não conhece</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data is corrupt</source>
        <translation>um arquivo PNG danificado: seus dados de pixels compactados estão corrompidos</translation>
    </message>
    <message>
        <source>a damaged PNG file: its compressed pixel data ends early</source>
        <translation>um arquivo PNG danificado: seus dados de pixels compactados terminam antes do tempo</translation>
    </message>
    <message>
        <source>a damaged PNG file: its pixel data decompresses to the wrong length</source>
        <translation>um arquivo PNG danificado: seus dados de pixels descompactados não têm o tamanho certo</translation>
    </message>
    <message>
        <source>a damaged PNG file: it cannot be decoded</source>
        <translation>um arquivo PNG danificado: ele não pode ser decodificado</translation>
    </message>
    <message>
        <source>more than 65,535 pixels wide or high</source>
        <translation>mais de 65.535 pixels de largura ou de altura</translation>
    </message>
    <message>
        <source>its pixel data would take more than 1 GiB</source>
        <translation>seus dados de pixels ocupariam mais de 1 GiB</translation>
    </message>
    <message>
        <source>an interlaced picture of more than 256 MiB of pixel data cannot be re-encoded</source>
        <translation>uma imagem entrelaçada com mais de 256 MiB de dados de pixels não pode ser recodificada</translation>
    </message>
    <message>
        <source>the re-encoded pictures would take more than 2 GiB of memory</source>
        <translation>as imagens recodificadas ocupariam mais de 2 GiB de memória</translation>
    </message>
    <message>
        <source>a damaged picture</source>
        <translation>uma imagem danificada</translation>
    </message>
    <message>
        <source>a GIF file; only JPEG and PNG files can be placed</source>
        <translation>um arquivo GIF; só arquivos JPEG e PNG podem ser inseridos</translation>
    </message>
    <message>
        <source>not a JPEG or PNG file</source>
        <translation>não é um arquivo JPEG nem PNG</translation>
    </message>
    <message>
        <source>interlaced PNG; de-interlaced and compressed again without loss</source>
        <translation>PNG entrelaçado; desentrelaçado e compactado de novo sem perda</translation>
    </message>
    <message>
        <source>PNG with an alpha channel; colour and transparency compressed again apart without loss</source>
        <translation>PNG com canal alfa; cor e transparência compactadas de novo em separado sem perda</translation>
    </message>
    <message>
        <source>declares colours other than sRGB and has no colour profile; placed as stored</source>
        <translation>declara cores diferentes de sRGB e não tem perfil de cor; inserida como está armazenada</translation>
    </message>
    <message>
        <source>was moved or replaced by another file while the document was written; what is at its name now was left as it is</source>
        <translation>foi movido ou substituído por outro arquivo enquanto o documento era gravado; o que está com esse nome agora foi mantido como está</translation>
    </message>
</context>
<context>
    <name>TExportCommand</name>
    <message>
        <source>Exporting to PDF</source>
        <translation>Exportando para PDF</translation>
    </message>
    <message>
        <source>Export progress</source>
        <translation>Progresso da exportação</translation>
    </message>
    <message>
        <source>ignored in the kept export options: %1</source>
        <translation>ignorado nas opções de exportação salvas: %1</translation>
    </message>
    <message>
        <source>1 name left out</source>
        <translation>1 nome deixado de fora</translation>
    </message>
    <message numerus="yes">
        <source>%n names left out</source>
        <translation>
            <numerusform>%n nome deixado de fora</numerusform>
            <numerusform>%n nomes deixados de fora</numerusform>
        </translation>
    </message>
    <message>
        <source>No JPEG file to export</source>
        <translation>Nenhum arquivo JPEG para exportar</translation>
    </message>
</context>
<context>
    <name>TExportOptionsBox</name>
    <message>
        <source>Resolution</source>
        <translation>Resolução</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Margem</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Papel</translation>
    </message>
    <message>
        <source>Resolution: %1</source>
        <translation>Resolução: %1</translation>
    </message>
    <message>
        <source>a number of dots per inch from 1 to 1000000</source>
        <translation>um número de pontos por polegada de 1 a 1000000</translation>
    </message>
    <message>
        <source>Paper: %1</source>
        <translation>Papel: %1</translation>
    </message>
    <message>
        <source>width and height must be numbers from 3 points to 200 inches</source>
        <translation>largura e altura devem ser números de 3 pontos a 200 polegadas</translation>
    </message>
    <message>
        <source>Margin: a number of 0 or more</source>
        <translation>Margem: um número igual ou maior que 0</translation>
    </message>
    <message>
        <source>Date: YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>Data: AAAA-MM-DD, seguida opcionalmente de HH:MM ou HH:MM:SS</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A field of the options dialog, then why its value is refused.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>upright</source>
        <translation>endireitadas</translation>
    </message>
    <message>
        <source>own resolution</source>
        <translation>resolução própria</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>fill</source>
        <translation>preencher</translation>
    </message>
    <message>
        <source>margin %1</source>
        <translation>margem %1</translation>
    </message>
    <message>
        <source>greyscale</source>
        <translation>tons de cinza</translation>
    </message>
    <message>
        <source>colour profiles</source>
        <translation>perfis de cor</translation>
    </message>
    <message>
        <source>no camera data</source>
        <translation>sem dados da câmera</translation>
    </message>
    <message>
        <source>title</source>
        <translation>título</translation>
    </message>
    <message>
        <source>author</source>
        <translation>autor</translation>
    </message>
    <message>
        <source>subject</source>
        <translation>assunto</translation>
    </message>
    <message>
        <source>keywords</source>
        <translation>palavras-chave</translation>
    </message>
    <message>
        <source>date from EXIF</source>
        <translation>data do EXIF</translation>
    </message>
    <message>
        <source>date %1</source>
        <translation>data %1</translation>
    </message>
    <message>
        <source>Page options: %1</source>
        <extracomment>The kept export options, named at the right end of the status bar.</extracomment>
        <translation>Opções de página: %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not %3</source>
        <extracomment>A key of the kept settings file, its value, and what the value must be.</extracomment>
        <translation>%1: “%2” não é %3</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos;: %3</source>
        <extracomment>A key of the kept settings file, its value, and why it is refused.</extracomment>
        <translation>%1: “%2”: %3</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true ou false</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The values a kept setting may take: &quot;a, b or c&quot;.</extracomment>
        <translation>%1 ou %2</translation>
    </message>
    <message>
        <source>a date YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS</source>
        <translation>uma data AAAA-MM-DD, seguida opcionalmente de HH:MM ou HH:MM:SS</translation>
    </message>
    <message>
        <source>a length from 3 points to 200 inches</source>
        <translation>um comprimento de 3 pontos a 200 polegadas</translation>
    </message>
    <message>
        <source>a number of 0 or more</source>
        <translation>um número igual ou maior que 0</translation>
    </message>
    <message>
        <source>Export options</source>
        <translation>Opções de exportação</translation>
    </message>
    <message>
        <source>Turn pages &amp;upright by their EXIF orientation</source>
        <translation>&amp;Endireitar as páginas pela orientação EXIF</translation>
    </message>
    <message>
        <source>Upright by EXIF orientation</source>
        <translation>Endireitar pela orientação EXIF</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>Tamanho da página</translation>
    </message>
    <message>
        <source>One pixel per point</source>
        <translation>Um pixel por ponto</translation>
    </message>
    <message>
        <source>The image&apos;s own resolution</source>
        <translation>A resolução própria da imagem</translation>
    </message>
    <message>
        <source>Resolution in dpi</source>
        <translation>Resolução em dpi</translation>
    </message>
    <message>
        <source>Resolution in dots per inch</source>
        <translation>Resolução em pontos por polegada</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>Paper width</source>
        <translation>Largura do papel</translation>
    </message>
    <message>
        <source>Paper height</source>
        <translation>Altura do papel</translation>
    </message>
    <message>
        <source>Paper unit</source>
        <translation>Unidade do papel</translation>
    </message>
    <message>
        <source>Picture on the paper</source>
        <translation>Imagem no papel</translation>
    </message>
    <message>
        <source>Whole picture, centred</source>
        <translation>Imagem inteira, centralizada</translation>
    </message>
    <message>
        <source>Fill the paper, cut at the edges</source>
        <translation>Preencher o papel, cortada nas bordas</translation>
    </message>
    <message>
        <source>Margin unit</source>
        <translation>Unidade da margem</translation>
    </message>
    <message>
        <source>Accept &amp;greyscale JPEGs</source>
        <translation>Aceitar JPEG em tons de cin&amp;za</translation>
    </message>
    <message>
        <source>Accept greyscale JPEGs</source>
        <translation>Aceitar JPEG em tons de cinza</translation>
    </message>
    <message>
        <source>Embed colour &amp;profiles</source>
        <translation>Incorporar &amp;perfis de cor</translation>
    </message>
    <message>
        <source>Embed colour profiles</source>
        <translation>Incorporar perfis de cor</translation>
    </message>
    <message>
        <source>Leave out camera data and attached &amp;videos</source>
        <translation>Omitir dados da câmera e &amp;vídeos anexados</translation>
    </message>
    <message>
        <source>Leave out camera data and attached videos</source>
        <translation>Omitir dados da câmera e vídeos anexados</translation>
    </message>
    <message>
        <source>PDF/A-2b for ar&amp;chiving</source>
        <translation>PDF/A-2b para arqu&amp;ivamento</translation>
    </message>
    <message>
        <source>PDF/A-2b for archiving</source>
        <translation>PDF/A-2b para arquivamento</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Assunto</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Palavras-chave</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Data de criação</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhuma</translation>
    </message>
    <message>
        <source>From the first picture&apos;s EXIF</source>
        <translation>Do EXIF da primeira imagem</translation>
    </message>
    <message>
        <source>Given</source>
        <translation>Informada</translation>
    </message>
    <message>
        <source>Given creation date</source>
        <translation>Data de criação informada</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problema</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Botões</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>Pa&amp;drão</translation>
    </message>
    <message>
        <source>Page &amp;size:</source>
        <translation>&amp;Tamanho da página:</translation>
    </message>
    <message>
        <source>&amp;Resolution (dpi):</source>
        <translation>&amp;Resolução (dpi):</translation>
    </message>
    <message>
        <source>P&amp;aper:</source>
        <translation>P&amp;apel:</translation>
    </message>
    <message>
        <source>x</source>
        <extracomment>&quot;x&quot; as in &quot;210 x 297&quot;: between the custom paper&apos;s width and height.</extracomment>
        <translation>x</translation>
    </message>
    <message>
        <source>Custom paper (&amp;W x H):</source>
        <translation>Papel personalizado (&amp;L x A):</translation>
    </message>
    <message>
        <source>Picture on paper (&amp;fit):</source>
        <translation>Imagem no papel (a&amp;juste):</translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation>&amp;Margem:</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>Tít&amp;ulo:</translation>
    </message>
    <message>
        <source>Aut&amp;hor:</source>
        <translation>Aut&amp;or:</translation>
    </message>
    <message>
        <source>Su&amp;bject:</source>
        <translation>A&amp;ssunto:</translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation>Palavras-c&amp;have:</translation>
    </message>
    <message>
        <source>Cr&amp;eation date:</source>
        <translation>Data de &amp;criação:</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opções</translation>
    </message>
    <message>
        <source>YYYY-MM-DD HH:MM</source>
        <extracomment>The form a given date takes; the letters as the date problems name them.</extracomment>
        <translation>AAAA-MM-DD HH:MM</translation>
    </message>
</context>
<context>
    <name>TExportRun</name>
    <message>
        <source>Unexpected error !</source>
        <translation>Erro inesperado!</translation>
    </message>
    <message>
        <source>Done, PDF saved as: %1</source>
        <translation>Concluído, PDF salvo como: %1</translation>
    </message>
    <message>
        <source>Can not write to output file !</source>
        <translation>Não é possível gravar no arquivo de saída!</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Exportação cancelada</translation>
    </message>
    <message>
        <source>Problem inserting the image !</source>
        <translation>Problema ao inserir a imagem!</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Salvar como</translation>
    </message>
    <message>
        <source>Acrobat Reader File *.pdf|*.pdf</source>
        <translation>Arquivo do Acrobat Reader *.pdf|*.pdf</translation>
    </message>
    <message>
        <source>Image.pdf</source>
        <extracomment>The file name the Save dialog proposes for the PDF.</extracomment>
        <translation>Imagem.pdf</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>Entrada %1</translation>
    </message>
    <message>
        <source> (1 warning)</source>
        <translation> (1 aviso)</translation>
    </message>
    <message numerus="yes">
        <source> (%n warnings)</source>
        <translation>
            <numerusform> (%n aviso)</numerusform>
            <numerusform> (%n avisos)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TImageListFile</name>
    <message>
        <source>The list cannot be saved: entry %1 &quot;%2&quot; holds a line break</source>
        <translation>Não é possível salvar a lista: a entrada %1 “%2” contém uma quebra de linha</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Não é possível criar o arquivo “%1”. %2</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Erro de gravação</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Não é possível abrir o arquivo “%1”. %2</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Erro de leitura</translation>
    </message>
</context>
<context>
    <name>TImageListModel</name>
    <message>
        <source>, page %1</source>
        <translation>, página %1</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Add JPG images to list</source>
        <translation>Adicionar imagens JPG à lista</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Adicionar...</translation>
    </message>
    <message>
        <source>Remove selected image from list</source>
        <translation>Remover da lista a imagem selecionada</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>Export images to PDF</source>
        <translation>Exportar as imagens para PDF</translation>
    </message>
    <message>
        <source>Create...</source>
        <extracomment>Creates the PDF from the list</extracomment>
        <translation>Criar...</translation>
    </message>
    <message>
        <source>Clear all fields</source>
        <extracomment>Hint of Clear: empties the list of images</extracomment>
        <translation>Limpar todos os campos</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Empties the list of images</extracomment>
        <translation>Limpar</translation>
    </message>
    <message>
        <source>Save images list</source>
        <translation>Salvar a lista de imagens</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Salvar...</translation>
    </message>
    <message>
        <source>Load images list</source>
        <translation>Carregar uma lista de imagens</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Carregar...</translation>
    </message>
    <message>
        <source>Image preview</source>
        <translation>Pré-visualização da imagem</translation>
    </message>
    <message>
        <source>About Pagelark</source>
        <translation>Sobre o Pagelark</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Sobre...</translation>
    </message>
    <message>
        <source>Exit Pagelark</source>
        <translation>Sair do Pagelark</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Images list, drag and drop to set order</source>
        <translation>Lista de imagens; arraste e solte para ordenar</translation>
    </message>
    <message>
        <source>Add images to list</source>
        <translation>Adicionar imagens à lista</translation>
    </message>
    <message>
        <source>Create PDF file</source>
        <translation>Criar arquivo PDF</translation>
    </message>
    <message>
        <source>Save images list to a text file</source>
        <translation>Salvar a lista de imagens em um arquivo de texto</translation>
    </message>
    <message>
        <source>Load images list from a text file</source>
        <translation>Carregar uma lista de imagens de um arquivo de texto</translation>
    </message>
    <message>
        <source>1 Image is ready to export</source>
        <translation>1 imagem está pronta para exportar</translation>
    </message>
    <message numerus="yes">
        <source>%n Images are ready to export</source>
        <translation>
            <numerusform>%n imagem está pronta para exportar</numerusform>
            <numerusform>%n imagens estão prontas para exportar</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 Image added</source>
        <extracomment>Appended to the status text when another plkw hands files over.</extracomment>
        <translation>; 1 imagem adicionada</translation>
    </message>
    <message numerus="yes">
        <source>; %n Images added</source>
        <translation>
            <numerusform>; %n imagem adicionada</numerusform>
            <numerusform>; %n imagens adicionadas</numerusform>
        </translation>
    </message>
    <message>
        <source>; 1 name left out</source>
        <extracomment>Names given (command line, drop) that are not JPEG files the export accepts.</extracomment>
        <translation>; 1 nome deixado de fora</translation>
    </message>
    <message numerus="yes">
        <source>; %n names left out</source>
        <translation>
            <numerusform>; %n nome deixado de fora</numerusform>
            <numerusform>; %n nomes deixados de fora</numerusform>
        </translation>
    </message>
    <message>
        <source>Image Preview</source>
        <translation>Pré-visualização</translation>
    </message>
    <message>
        <source>Picture of the entry under the pointer</source>
        <translation>Imagem da entrada sob o ponteiro</translation>
    </message>
    <message>
        <source>Page options</source>
        <translation>Opções de página</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Ignored in the kept export options: </source>
        <translation>Ignorado nas opções de exportação salvas: </translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Mover para cima</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Mover para baixo</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Mover para o início</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Mover para o fim</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Export options...</source>
        <translation>Opções de exportação...</translation>
    </message>
    <message>
        <source>Open</source>
        <extracomment>Opens the PDF just exported in the desktop&apos;s viewer.</extracomment>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Open the PDF</source>
        <translation>Abrir o PDF</translation>
    </message>
    <message>
        <source>Show folder</source>
        <translation>Mostrar pasta</translation>
    </message>
    <message>
        <source>Show the PDF&apos;s folder</source>
        <translation>Mostrar a pasta do PDF</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Avisos</translation>
    </message>
    <message>
        <source>Show the export&apos;s warnings</source>
        <translation>Mostrar os avisos da exportação</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandos</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Imagens</translation>
    </message>
    <message>
        <source>Images list</source>
        <translation>Lista de imagens</translation>
    </message>
    <message>
        <source>The selected image</source>
        <translation>A imagem selecionada</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Select images</source>
        <translation>Selecionar imagens</translation>
    </message>
    <message>
        <source>Save List as</source>
        <translation>Salvar lista como</translation>
    </message>
    <message>
        <source>Undone: </source>
        <translation>Desfeito: </translation>
    </message>
    <message>
        <source>Redone: </source>
        <translation>Refeito: </translation>
    </message>
    <message>
        <source>Image removed from list</source>
        <translation>Imagem removida da lista</translation>
    </message>
    <message numerus="yes">
        <source>%n Images removed from list</source>
        <translation>
            <numerusform>%n imagem removida da lista</numerusform>
            <numerusform>%n imagens removidas da lista</numerusform>
        </translation>
    </message>
    <message>
        <source>Exporting to PDF: </source>
        <translation>Exportando para PDF: </translation>
    </message>
    <message>
        <source>Saving the list: </source>
        <translation>Salvando a lista: </translation>
    </message>
    <message>
        <source>Loading the list: </source>
        <translation>Carregando a lista: </translation>
    </message>
    <message>
        <source>Saving the list</source>
        <translation>Salvando a lista</translation>
    </message>
    <message>
        <source>Loading the list</source>
        <translation>Carregando a lista</translation>
    </message>
    <message>
        <source>Export warnings</source>
        <translation>Avisos da exportação</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Images list saved as: </source>
        <translation>Lista de imagens salva como: </translation>
    </message>
    <message>
        <source>Save cancelled</source>
        <translation>Salvamento cancelado</translation>
    </message>
    <message>
        <source>Load cancelled</source>
        <translation>Carregamento cancelado</translation>
    </message>
    <message>
        <source>Images list loaded</source>
        <translation>Lista de imagens carregada</translation>
    </message>
    <message>
        <source>An export is running. Cancel it and close the window?</source>
        <translation>Uma exportação está em andamento. Cancelá-la e fechar a janela?</translation>
    </message>
    <message>
        <source>The list is being saved. Cancel it and close the window?</source>
        <translation>A lista está sendo salva. Cancelar e fechar a janela?</translation>
    </message>
    <message>
        <source>Images as pages, drag and drop to set order</source>
        <translation>Imagens como páginas; arraste e solte para ordenar</translation>
    </message>
    <message>
        <source>Show as list</source>
        <translation>Mostrar como lista</translation>
    </message>
    <message>
        <source>Show as pages</source>
        <translation>Mostrar como páginas</translation>
    </message>
    <message>
        <source>Text Files *.txt|*.txt</source>
        <translation>Arquivos de texto *.txt|*.txt</translation>
    </message>
    <message>
        <source>Pictures *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</source>
        <extracomment>The Add dialog&apos;s file type: the name shown, &quot;|&quot;, then the patterns, split by &quot;;&quot;.</extracomment>
        <translation>Imagens *.jpeg, *.jpg, *.png|*.jpg;*.jpeg;*.png</translation>
    </message>
</context>
<context>
    <name>TPageView</name>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>empty picture</source>
        <translation>imagem vazia</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>custosa demais para pré-visualizar</translation>
    </message>
</context>
<context>
    <name>TPictureLoader</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Não é possível abrir o arquivo “%1”. %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is not a valid %2 image</source>
        <translation>O arquivo de imagem “%1” não é uma imagem %2 válida</translation>
    </message>
    <message>
        <source>too large to preview: %1 x %2</source>
        <translation>grande demais para pré-visualizar: %1 x %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Extensão de arquivo de imagem desconhecida (.%1)</translation>
    </message>
    <message>
        <source>too costly to preview</source>
        <translation>custosa demais para pré-visualizar</translation>
    </message>
</context>
<context>
    <name>TProgressBox</name>
    <message>
        <source>Progress</source>
        <translation>Progresso</translation>
    </message>
    <message>
        <source>Progress text</source>
        <translation>Texto do progresso</translation>
    </message>
    <message>
        <source>Progress bar</source>
        <translation>Barra de progresso</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>plkw</name>
    <message>
        <source>Try &apos;plkw --help&apos;.</source>
        <translation>Tente “plkw --help” para mais informações.</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>opção não reconhecida “%1”</translation>
    </message>
    <message>
        <source>invalid option &apos;%1&apos;</source>
        <translation>opção inválida “%1”</translation>
    </message>
    <message>
        <source>--export needs at least one FILE or FOLDER</source>
        <translation>--export precisa de pelo menos um ARQUIVO ou uma PASTA</translation>
    </message>
    <message>
        <source>Usage: plkw [OPTION]... [FILE|FOLDER]...
  or:  plkw --export FILE|FOLDER...
Open the Pagelark window, which gathers JPEG images into a list and exports it
as one PDF document, one image per page.

Each FILE that is a JPEG file the export accepts becomes an entry of the list, in
the order given; each FOLDER adds its .jpg and .jpeg files in page order. Other
names are left out, and the status bar says how many. When a Pagelark window
already runs for this user (on the session bus), the entries are added at the
end of its list and plkw ends; when that window does not answer within 5
seconds, plkw says so and ends with status 1.

With --export, no window opens: a Save dialog asks for the target PDF, the names
are exported with the kept export options while a small window shows the
progress, and plkw ends. Exit status: 0 written; 1 the export failed or was
cancelled, or the Save dialog was cancelled; 2 a bad command line or no JPEG
file to export.

      --export      export the names to one PDF without opening the window
      --new-window  open a window of its own
      --help        display this help and exit
      --version     output version information and exit
      --            end of options: every later argument is a name

See plkw(1) for the commands, the export options, the list file and the
settings kept.
</source>
        <extracomment>plkw --help. The options&apos; names, FILE and FOLDER stay as they are, and no line is longer than 80 characters.</extracomment>
        <translation>Uso: plkw [OPÇÃO]... [ARQUIVO|PASTA]...
  ou: plkw --export ARQUIVO|PASTA...
Abre a janela do Pagelark, que reúne imagens JPEG em uma lista e a exporta como
um único documento PDF, uma imagem por página.

Cada ARQUIVO que for um arquivo JPEG aceito pela exportação se torna uma
entrada da lista, na ordem dada; cada PASTA adiciona seus arquivos .jpg e .jpeg
em ordem de página. Os outros nomes são deixados de fora, e a barra de status
informa quantos. Se uma janela do Pagelark já estiver aberta para este usuário
(no barramento de sessão), as entradas são adicionadas ao final da lista dela e
o plkw termina; se essa janela não responder em 5 segundos, o plkw informa isso
e termina com status 1.

Com --export, nenhuma janela se abre: uma caixa Salvar pede o PDF de destino,
os nomes são exportados com as opções de exportação salvas enquanto uma pequena
janela mostra o progresso, e o plkw termina. Status de saída: 0 gravado; 1 a
exportação falhou ou foi cancelada, ou a caixa Salvar foi cancelada; 2 uma linha
de comando inválida ou nenhum arquivo JPEG para exportar.

      --export      exporta os nomes para um PDF sem abrir a janela
      --new-window  abre uma janela própria
      --help        mostra esta ajuda e sai
      --version     mostra as informações de versão e sai
      --            fim das opções: todo argumento seguinte é um nome

Veja plkw(1) para os comandos, as opções de exportação, o arquivo de lista e as
configurações salvas.
</translation>
    </message>
    <message>
        <source>the Pagelark window that runs did not answer within 1 second; the files were not added</source>
        <translation>a janela do Pagelark em execução não respondeu em 1 segundo; os arquivos não foram adicionados</translation>
    </message>
    <message numerus="yes">
        <source>the Pagelark window that runs did not answer within %n seconds; the files were not added</source>
        <translation>
            <numerusform>a janela do Pagelark em execução não respondeu em %n segundo; os arquivos não foram adicionados</numerusform>
            <numerusform>a janela do Pagelark em execução não respondeu em %n segundos; os arquivos não foram adicionados</numerusform>
        </translation>
    </message>
</context>
</TS>
