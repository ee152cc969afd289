<?xml version="1.0" encoding="UTF-8"?>
<!-- The preview's compact format: the whole article as one paragraph, sense blocks run
     on with their numbers, examples in italics. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>

  <xsl:template match="/">
    <html><body><p class="kompakt"><xsl:apply-templates/></p></body></html>
  </xsl:template>

  <xsl:template match="lemma">
    <b><xsl:value-of select="ord"/></b>
    <xsl:if test="homografnr &gt; 0"><sup><xsl:value-of select="homografnr"/></sup></xsl:if>
    <xsl:for-each select="grammatikk">
      <xsl:text> </xsl:text><i><xsl:value-of select="ordklasse"/></i>
    </xsl:for-each>
    <xsl:text> </xsl:text>
  </xsl:template>

  <xsl:template match="definisjonsdel">
    <!-- A sense block shown by itself carries its number in the article. -->
    <b><xsl:choose>
      <xsl:when test="not(ancestor::artikkel) and string(@fullt_defnr) != ''"><xsl:value-of select="@fullt_defnr"/></xsl:when>
      <xsl:otherwise><xsl:number count="definisjonsdel" level="multiple" format="1"/></xsl:otherwise>
    </xsl:choose></b>
    <xsl:text> </xsl:text>
    <xsl:apply-templates/>
  </xsl:template>

  <!-- A text record: its texts in order, each followed by one blank, empty ones
       leaving nothing. A separate cross reference is printed as its introduction,
       reference word, title and closing ("sjå heim"); examples are in italics. -->
  <xsl:template match="doeme">
    <i><xsl:apply-templates/></i>
  </xsl:template>

  <xsl:template match="kryssref[@inline = '0']">
    <xsl:apply-templates select="innleiing"/>
    <xsl:apply-templates select="tilvisingtekst"/>
    <xsl:apply-templates select="tittel"/>
    <xsl:apply-templates select="avslutting"/>
  </xsl:template>

  <xsl:template match="tydingstekst|sitat|sitatforklaring|kjeldetekst|alternativ_heimfesting|bruksmarkering|innleiing|tittel|avslutting|tilvisingtekst|samansettingsord|alternativt_ledd|litteratur/kode|spesifisering|stad/namn">
    <xsl:if test="normalize-space(.)"><xsl:apply-templates/><xsl:text> </xsl:text></xsl:if>
  </xsl:template>

  <!-- The bracket part runs on in square brackets; a form marked vis="0" is left out. -->
  <xsl:template match="hakeparentes">
    <xsl:if test=".//*[@id]">[<xsl:apply-templates/>] </xsl:if>
  </xsl:template>

  <xsl:template match="uttalar|eldre_kjelder|avvikande_skriftformer|maalfoereformer|etymologi">
    <xsl:if test="*">
      <xsl:apply-templates/>
      <xsl:if test="following-sibling::*[*]"><xsl:text>; </xsl:text></xsl:if>
    </xsl:if>
  </xsl:template>

  <xsl:template match="uttale">
    <xsl:apply-templates/>
    <xsl:if test="following-sibling::uttale"><xsl:text>, </xsl:text></xsl:if>
  </xsl:template>

  <xsl:template match="maalfoereform[@vis = '0']"/>

  <xsl:template match="hakeparentes//form|hakeparentes//ordform">
    <xsl:if test="normalize-space(.)"><i><xsl:apply-templates/></i><xsl:text> </xsl:text></xsl:if>
  </xsl:template>

  <xsl:template match="hakeparentes//kode|hakeparentes//spraak|hakeparentes//namn|hakeparentes//tittel|hakeparentes//spesifisering|hakeparentes//fritekst|hakeparentes//bindetekst">
    <xsl:if test="normalize-space(.)"><xsl:apply-templates/><xsl:text> </xsl:text></xsl:if>
  </xsl:template>
</xsl:stylesheet>
